/*
 * Wraps one ITalvoDocument practice, plus an optional model document read only through its own
 * getters, and keeps the state the views share around it. A practice is made by NewPractice or
 * loaded by Open through LoadInto. While a load or save runs, a ProgressScope shows the frame's
 * bar and advises a ProgressSink whose events reach OnProgress. The aiming and shot collections
 * are cached lazily from GetAimings downward, and ReleaseCollections must run whenever the
 * document is replaced so no cache outlives its document. Saving tries the practice's own file,
 * then a unique copy in the catalog; Save reports the outcome in message boxes, while TrySave uses
 * the status line and keeps a notice for later.
 */
#include "talvodesk/core/document/TalvoData.h"

#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/document/PulseLog.h"
#include "talvodesk/core/document/SaveFailure.h"
#include "talvodesk/core/document/ShotFacts.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/DocumentStrings.h"
#include "talvodesk/core/options/StringIds.h"
#include "talvodesk/core/options/TextFormat.h"

#include "interfaces/talvodata/DispIds.h"
#include "interfaces/talvodata/Guids.h"
#include "interfaces/talvodata/IEventParams.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ObjectIdentity.h"
#include "platform/com/Variant.h"
#include "platform/fs/MadeFolders.h"
#include "platform/registry/Key.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace talvodesk {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// ShotsOrdered starts comparing from this time, so a first shot at or before it makes the practice
// unordered.
constexpr double kFirstOrderedShotTime = 25570.0; // 1970-01-02

// CoCreateInstance's result is dropped because a failed creation leaves the pointer null, and
// callers only test for null.
ComPtr<ITalvoDocument> createDocument()
{
    ComPtr<ITalvoDocument> document;
    // A null document says it all.
    (void)CoCreateInstance(talvodata::CLSID_TalvoDocument, nullptr, CLSCTX_ALL, ITalvoDocument::kIid,
                           document.putVoid());
    return document;
}

// Every reader checks this first: a null document, a failed read and a false flag all count as not
// valid.
bool isValidDocument(ITalvoDocument* document)
{
    VARIANT_BOOL valid = VARIANT_FALSE;
    return document && SUCCEEDED(document->get_Valid(&valid)) && valid == VARIANT_TRUE;
}

// `text` is replaced only when the read succeeds, so on failure the caller's previous value stays.
bool readText(ITalvoDocument* document, HRESULT (ITalvoDocument::*getter)(BSTR*), Bstr& text)
{
    Bstr value;
    if (!isValidDocument(document) || FAILED((document->*getter)(value.put()))) {
        return false;
    }
    text = std::move(value);
    return true;
}

/// The aiming in `aimings` that holds `shot`; `aiming` is left as it was when none does.
bool findAimingIn(IAimingCollection* aimings, IShot* shot, ComPtr<IAiming>& aiming)
{
    ComPtr<IAiming> found;
    // A success that hands back no aiming counts as not found too.
    if (FAILED(aimings->FindAiming(shot, found.put())) || !found) {
        return false;
    }
    aiming = found;
    return true;
}

/// A BSTR named value: true when the read call succeeded, the text only when it is a BSTR.
bool readStringValue(ITalvoDocument* document, const char* name, Bstr& text)
{
    Variant value;
    if (!isValidDocument(document) || FAILED(document->get_Value(Bstr(name).get(), value.put()))) {
        return false;
    }
    // A value of another type still returns true but leaves `text` as it was.
    if (value.type() == VT_BSTR) {
        text = Bstr::copyOf(value.get().bstrVal);
    }
    return true;
}

// Stored positions are English keywords. A known keyword is shown in the module's language; any
// other text, or any text without a module, is shown as stored.
bool positionText(const CTalvoAppModule* module, bool found, const Bstr& stored, std::u16string& text)
{
    if (!found) {
        return false;
    }
    static constexpr std::array<std::pair<std::u16string_view, std::uint32_t>, 3> kNames{
        {{u"prone", strings::kProneText},
         {u"standing", strings::kStandingText},
         {u"kneeling", strings::kKneelingText}}};
    text = stored.view();
    for (const auto& [name, id] : kNames) {
        if (stored.view() == name && module) {
            text = module->LoadString(id);
        }
    }
    return true;
}

} // namespace

std::u16string_view CTalvoData::LoadString(std::uint32_t id) const
{
    // Without a module the English string table answers, so status texts still have words.
    return m_services.module ? m_services.module->LoadString(id) : StringTable::englishText(id);
}

/// Passes a document's Progress events to the wrapper while a load or save runs.
class CTalvoData::ProgressSink final : public platform::com::ComObject<IDispatch> {
public:
    explicit ProgressSink(CTalvoData& owner) : m_owner(owner) {}

    HRESULT Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Only the Progress event with exactly its two arguments is handled; everything else is
        // reported as not a member.
        if (dispIdMember != DISPID_TALVODOCUMENTEVENTS_PROGRESS || !params || params->cArgs != 2) {
            return DISP_E_MEMBERNOTFOUND;
        }
        // Automation passes the arguments reversed: Total first.
        Variant total = Variant::copyOf(params->rgvarg[0]);
        Variant done = Variant::copyOf(params->rgvarg[1]);
        // Both arguments are coerced to 32-bit integers, so a double 3.0 arrives as 3; a value
        // that cannot be coerced fails the call.
        if (FAILED(total.changeType(VT_I4)) || FAILED(done.changeType(VT_I4))) {
            return DISP_E_TYPEMISMATCH;
        }
        m_owner.OnProgress(done.get().lVal, total.get().lVal);
        return S_OK;
    }

private:
    // The destructor is private, so the object ends only through its reference count.
    ~ProgressSink() override = default;
    // Calls back into the owner; it is used only inside a ProgressScope, which unadvises it when
    // the scope ends.
    CTalvoData& m_owner;
};

namespace {

/// Advises a Progress sink on a document for its lifetime, with the progress bar and the wait cursor shown.
class ProgressScope {
public:
    // The cursor and bar are shown even when the document offers no events, so a load without
    // progress events still shows as busy.
    ProgressScope(DocumentServices* frame, std::uint32_t textId, ITalvoDocument* document, IDispatch* sink)
        : m_frame(frame)
    {
        if (m_frame) {
            m_frame->SetWaitCursor(true);
            (void)m_frame->BeginProgress(textId); // Without a bar the work goes on unshown.
        }
        if (auto container = ComPtr<ITalvoDocument>(document).queryInterface<IConnectionPointContainer>()) {
            if (SUCCEEDED(container->FindConnectionPoint(talvodata::DIID__ITalvoDocumentEvents, m_point.put())) &&
                FAILED(m_point->Advise(sink, &m_cookie))) {
                // After a failed Advise the point is dropped, so the destructor never unadvises a
                // cookie it was not given.
                m_point.reset();
            }
        }
    }
    // Undoes the constructor in reverse: stop events first, then hide the bar and restore the
    // cursor.
    ~ProgressScope()
    {
        if (m_point) {
            (void)m_point->Unadvise(m_cookie); // The cookie is ours; nothing to do if the point forgot it.
        }
        if (m_frame) {
            m_frame->EndProgress();
            m_frame->SetWaitCursor(false);
        }
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    DocumentServices* m_frame;
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
};

/// Puts `note` at the head of a document's comments for its lifetime, and the comments back as they were after.
class CommentsNote {
public:
    // The note goes first and the old comments follow after a newline. For example, note "Kept"
    // and comments "Windy" give "Kept\nWindy"; empty or non-text comments give the note alone.
    CommentsNote(ITalvoDocument& document, const std::u16string& note) : m_document(document)
    {
        (void)m_document.get_Value(m_name.get(), m_before.put()); // None read is none put back.
        std::u16string comments = note;
        if (m_before.type() == VT_BSTR && platform::com::viewOf(m_before.get().bstrVal).size() > 0) {
            comments += u'\n';
            comments += platform::com::viewOf(m_before.get().bstrVal);
        }
        // A copy without the note is still the practice.
        (void)m_document.put_Value(m_name.get(), Variant::fromString(Bstr(comments)).get()); // Note only.
    }
    // A failed read left m_before empty, so that empty value is what gets put back.
    ~CommentsNote()
    {
        (void)m_document.put_Value(m_name.get(), m_before.get()); // What was there fits where it was.
    }
    CommentsNote(const CommentsNote&) = delete;
    CommentsNote& operator=(const CommentsNote&) = delete;

private:
    ITalvoDocument& m_document;
    const Bstr m_name{"_comments"};
    Variant m_before;
};

} // namespace

CTalvoData::CTalvoData(TalvoDataServices services) : m_services(std::move(services))
{
    // Reset sets every field to its default, and the constructor and the destructor both depend on
    // it.
    Reset();
}

CTalvoData::~CTalvoData()
{
    // Releases the documents and collections while the services are still there.
    Reset();
}

bool CTalvoData::IsValid() const
{
    return isValidDocument(m_spDocument.get());
}

bool CTalvoData::IsModelValid() const
{
    // The model counts as valid only when the practice itself is valid too.
    return IsValid() && isValidDocument(m_spModel.get());
}

void CTalvoData::Reset()
{
    m_spDocument.reset();
    m_spModel.reset();
    m_spCurrentShot.reset();
    ReleaseCollections();
    m_fRealBreachTime = 0;
    m_fDispersion = 0;
    m_bShowSightings = false;
    m_bIncludeHidden = VARIANT_FALSE;
    m_nFCoefficient = 0;
    m_fControlInterval = 1.0F;
    m_nControlInterval2 = 2;
    if (m_services.settingsRoot) {
        // A stored value outside 1..5, for example 7, is ignored and the default 2 stays.
        if (auto stored = m_services.settingsRoot->dword(u"ControlInterval2"); stored && *stored >= 1 && *stored <= 5) {
            m_nControlInterval2 = static_cast<long>(*stored);
        }
    }
    // -1 means not yet known; ShotsOrdered fills these in on first use.
    m_nShotTimesOrdered = -1;
    m_nModelShotTimesOrdered = -1;
    m_bCentreGroup = false;
    m_nReplayState = 0;
    m_nPulse = 0;
    m_bModified = 0;
    m_deferredSaveNotice.clear();
    m_nKeptChanges.reset();
}

void CTalvoData::ReleaseCollections()
{
    m_spAimings.reset();
    m_spShots.reset();
    m_spSightingAimings.reset();
    m_spMatchAimings.reset();
    m_spSightingShots.reset();
    m_spMatchShots.reset();
}

bool CTalvoData::NewPractice(IEventParams* event, BSTR shooterName, long position, BSTR deviceName, long fCoefficient)
{
    // The cached collections belong to the old document and must go before it is replaced. If
    // creation fails below, the old document is gone as well.
    ReleaseCollections();
    m_spDocument = createDocument();
    if (!m_spDocument) {
        return false;
    }
    if (FAILED(m_spDocument->put_Event(event))) {
        m_spDocument.reset();
        return false;
    }
    if (platform::com::viewOf(deviceName).size() > 0) {
        // A practice whose device name is not kept is still a practice.
        (void)m_spDocument->put_Value(Bstr("_device").get(), Variant::fromString(Bstr::copyOf(deviceName)).get());
    }
    // Position 0, 1 and 2 store their keyword; 3 or more stores an empty text; a negative position
    // stores nothing.
    if (position >= 0) {
        static constexpr std::array<const char*, 3> kPositions{"prone", "standing", "kneeling"};
        const Bstr text = position < 3 ? Bstr(kPositions[static_cast<std::size_t>(position)]) : Bstr::empty();
        // Without it the practice shows no position.
        (void)m_spDocument->put_Value(Bstr("_position").get(), Variant::fromString(text).get());
    }
    (void)m_spDocument->put_ShooterName(shooterName); // A practice without a name is still a practice.
    m_bShowSightings = true;
    m_nFCoefficient = fCoefficient;
    // A new practice has no shots yet, so its times count as ordered without a scan.
    m_nShotTimesOrdered = 1;
    return true;
}

bool CTalvoData::LoadInto(ComPtr<ITalvoDocument>& target, BSTR path)
{
    target = createDocument();
    if (!target) {
        return false;
    }
    if (FAILED(target->put_FileName(path))) {
        return false;
    }
    auto sink = platform::com::makeComObject<ProgressSink>(*this);
    HRESULT hr = E_FAIL;
    {
        // The scope ends before the result is checked, so the bar and the sink are gone before the
        // caller sees the outcome.
        ProgressScope scope(m_services.frame, strings::kOpeningDocument, target.get(), sink.get());
        hr = target->Load();
    }
    // Both a successful Load and a document that reports itself valid are needed.
    return SUCCEEDED(hr) && isValidDocument(target.get());
}

bool CTalvoData::Open(BSTR path)
{
    if (m_services.frame) {
        m_services.frame->SetWaitCursor(true);
    }
    m_bstrReadError = Bstr();
    ComPtr<ITalvoDocument> loaded;
    const bool loadedWell = LoadInto(loaded, path);
    if (m_services.frame) {
        m_services.frame->SetWaitCursor(false);
    }
    // When no document could even be created, the open practice stays as it was and views are not
    // reset.
    if (!loaded) {
        return false;
    }
    // A document that was created but did not load gives its read error message, and the current
    // practice is dropped so views show nothing.
    if (!loadedWell) {
        (void)loaded->get_ReadErrorMsg(m_bstrReadError.put()); // No text is also an answer.
        m_spDocument.reset();
        UpdateAllViews(nullptr, HintReset);
        return false;
    }
    m_spDocument = loaded;
    ReleaseCollections();
    m_nShotTimesOrdered = -1; // The times of the practice before say nothing of this one.
    ComPtr<IShotCollection> shots;
    (void)GetMatchShots(shots); // None: the whole practice below.
    long count = countOf(shots.get());
    if (count == 0) {
        shots.reset();
        m_bShowSightings = true;
        (void)GetShots(shots); // None: no shots, counted as 0.
        count = countOf(shots.get());
    }
    m_nFCoefficient = 0;
    if (count > 0) {
        ComPtr<IShot> first;
        ComPtr<IAimingAttr> attributes;
        LONG coefficient = 0;
        // Collections are 1-based. The F coefficient comes from the first shot's attributes and
        // stays 0 when they cannot be read.
        if (SUCCEEDED(shots->get_Item(1, first.put()))) {
            m_spCurrentShot = first;
            if (SUCCEEDED(first->get_Attr(attributes.put())) && SUCCEEDED(attributes->get_FCoefficient(&coefficient))) {
                m_nFCoefficient = coefficient;
            }
        }
    }
    UpdateAllViews(nullptr, HintReset);
    return true;
}

bool CTalvoData::SaveWithProgress(const std::function<bool()>& save)
{
    auto sink = platform::com::makeComObject<ProgressSink>(*this);
    // The scope lives for the whole save, so progress events from the save reach the frame.
    ProgressScope scope(m_services.frame, strings::kSavingDocument, m_spDocument.get(), sink.get());
    return save();
}

bool CTalvoData::SaveUniqueInCatalog(std::u16string& reason)
{
    Bstr catalog;
    // Without a catalog path this fails and leaves `reason` untouched.
    if (FAILED(m_spDocument->get_CatalogPath(catalog.put()))) {
        return false;
    }
    // The first save of a new account finds no catalog folder yet.
    return SaveUniqueIn(std::u16string(catalog.view()), strings::kCatalogFolderUnmade,
                        strings::kCatalogFolderUnwritable, reason);
}

bool CTalvoData::SaveUniqueIn(const std::u16string& folder, std::uint32_t unmadeText, std::uint32_t unwritableText,
                              std::u16string& reason)
{
    // Makes every missing folder on the path. When the save then fails, the folders made here are
    // removed again if they are still empty.
    auto made = platform::fs::MadeFolders::make(std::filesystem::path(folder));
    if (!made) {
        reason = FormatResText(m_services.module, unmadeText,
                               {folder, SaveFailureCause(m_services.module, made.error().code, folder)});
        return false;
    }
    if (const HRESULT hr = m_spDocument->SaveUnique(Bstr(folder).get()); FAILED(hr)) {
        made->removeIfEmpty();
        reason =
            FormatResText(m_services.module, unwritableText, {folder, SaveFailureCause(m_services.module, hr, folder)});
        return false;
    }
    return true;
}

bool CTalvoData::SaveDocument(std::u16string& reason, std::u16string& elsewhere)
{
    if (!m_spDocument) {
        return false;
    }
    // The own file is tried only when the practice has a name. Its failure text is kept, so a
    // later catalog failure reports both reasons, one per line.
    const bool saved = SaveWithProgress([this, &reason, &elsewhere] {
        Bstr own;
        std::u16string ownFailure;
        if (SUCCEEDED(m_spDocument->get_FileName(own.put())) && own.length() > 0) {
            const HRESULT hr = m_spDocument->Save();
            if (SUCCEEDED(hr)) {
                return true;
            }
            ownFailure =
                FormatResText(m_services.module, strings::kNotSavedTo,
                              {own.view(), SaveFailureCause(m_services.module, hr, std::u16string(own.view()))});
        }
        std::u16string catalogFailure;
        if (!SaveUniqueInCatalog(catalogFailure)) {
            reason = ownFailure.empty() ? catalogFailure : ownFailure + u'\n' + catalogFailure;
            return false;
        }
        // The practice now lives in the copy, which every later save writes: the user must know where.
        Bstr copy;
        // A fallback copy after a failed own save produces the saved-elsewhere message. A practice
        // that had no name and went to the catalog produces none.
        if (!ownFailure.empty() && SUCCEEDED(m_spDocument->get_FileName(copy.put()))) {
            elsewhere = ownFailure + u'\n' + FormatResText(m_services.module, strings::kSavedInstead, {copy.view()});
        }
        return true;
    });
    if (!saved) {
        return false;
    }
    // The modified flag is cleared only after a successful save, so a failure leaves the practice
    // to be asked about again.
    m_bModified = 0;
    UpdateAllViews(nullptr, HintSaved);
    return true;
}

bool CTalvoData::Save()
{
    std::u16string reason;
    std::u16string elsewhere;
    const bool saved = SaveDocument(reason, elsewhere);
    // Told only once the save has ended: the box's own loop goes on taking shots, which must leave the practice
    // modified again.
    if (!m_services.frame) {
        return saved;
    }
    if (!saved) {
        m_services.frame->ReportSaveFailure(reason);
    } else if (!elsewhere.empty()) {
        m_services.frame->ReportSavedElsewhere(elsewhere);
    }
    return saved;
}

bool CTalvoData::TrySave()
{
    std::u16string reason;
    std::u16string elsewhere;
    if (!SaveDocument(reason, elsewhere)) {
        // The reason follows the fixed text on the status line, with its newlines turned into
        // spaces.
        ShowStatus(strings::kUnableToSave, reason);
        return false;
    }
    if (!elsewhere.empty()) {
        ShowStatus(elsewhere);
        // The notice is kept until TellDeferredSaveNotice, so the user still gets it later as a
        // box.
        m_deferredSaveNotice = std::move(elsewhere);
    }
    return true;
}

void CTalvoData::TellDeferredSaveNotice()
{
    if (!m_deferredSaveNotice.empty() && m_services.frame) {
        m_services.frame->ReportSavedElsewhere(m_deferredSaveNotice);
    }
    // Cleared even without a frame, so the notice is told at most once.
    m_deferredSaveNotice.clear();
}

void CTalvoData::ShowStatus(std::uint32_t textId, std::u16string_view detail)
{
    std::u16string text(LoadString(textId));
    if (!detail.empty()) {
        text += u' ';
        text += detail;
    }
    ShowStatus(std::move(text));
}

void CTalvoData::ShowStatus(std::u16string text)
{
    if (!m_services.frame) {
        return;
    }
    // For example, "A\nB" is shown as "A B".
    std::replace(text.begin(), text.end(), u'\n', u' '); // The status line holds one line.
    m_services.frame->SetStatusText(text);
}

bool CTalvoData::WouldAskToSave()
{
    ComPtr<IShotCollection> match;
    // Only a modified valid practice with at least one match shot asks; sighting shots alone are
    // never asked about.
    return m_bModified != 0 && IsValid() && GetMatchShots(match) && countOf(match.get()) > 0;
}

bool CTalvoData::SaveModified()
{
    // Shots that arrive while a box is open, the question's or the save's, leave the practice modified again: they
    // are asked about in turn, never closed away unasked.
    while (WouldAskToSave() && m_services.frame) {
        // With no frame nothing is asked and the loop ends with true. Yes and a successful save
        // loop back, and end unless new shots have made the practice modified again.
        switch (m_services.frame->AskYesNoCancel(strings::kAskSaveChanges)) {
        case Answer::Cancel:
            return false;
        case Answer::Yes:
            if (!Save()) {
                return false;
            }
            break;
        case Answer::No:
            return true;
        }
    }
    return true;
}

bool CTalvoData::KeepUnsavedCopy(std::span<const std::filesystem::path> spareFolders, std::optional<KeptPractice>& kept,
                                 std::u16string& reason)
{
    kept.reset();
    // Nothing is kept when nothing would be asked, or when a copy was already kept at the same
    // change count.
    if (!WouldAskToSave() || m_nKeptChanges == m_nChanges) {
        return true;
    }
    Bstr own;
    (void)m_spDocument->get_FileName(own.put()); // No name is put back as no name.
    Bstr copy;
    const bool saved = SaveWithProgress([&] {
        // The note lasts only for this save, so the practice's own comments come back as they
        // were.
        const CommentsNote note(*m_spDocument, KeptCopyComment(m_services.module, own.view()));
        bool done = SaveUniqueInCatalog(reason);
        // Spare folders are tried in order only after the catalog fails. Each failure is added to
        // `reason` on its own line.
        for (auto folder = spareFolders.begin(); !done && folder != spareFolders.end(); ++folder) {
            std::u16string failure;
            done = SaveUniqueIn(platform::com::utf8ToUtf16(folder->string()), strings::kNotSavedTo,
                                strings::kNotSavedTo, failure);
            if (!done) {
                reason += (reason.empty() ? u"" : u"\n") + failure;
            }
        }
        // After SaveUnique the document's file name is the copy's path, and it is read here before
        // the name is put back.
        return done && SUCCEEDED(m_spDocument->get_FileName(copy.put()));
    });
    (void)m_spDocument->put_FileName(own.get()); // Putting a name back cannot fail.
    if (saved) {
        kept = KeptPractice{std::u16string(copy.view()), std::u16string(own.view())};
        // Remembers the change count, so a second call without new changes keeps nothing more.
        m_nKeptChanges = m_nChanges;
    }
    return saved;
}

bool CTalvoData::SaveCopyToFolder(BSTR folder, std::u16string& reason)
{
    if (!m_spDocument) {
        return false;
    }
    return SaveWithProgress([this, folder, &reason] {
        Bstr own;
        (void)m_spDocument->get_FileName(own.put()); // No name is put back as no name.
        // The name is read before and restored after, so the copy never becomes the practice's own
        // file. The cause is worked out from the folder's path.
        const HRESULT hr = m_spDocument->SaveUnique(folder);
        (void)m_spDocument->put_FileName(own.get()); // Putting a name back cannot fail.
        if (FAILED(hr)) {
            const std::u16string_view where = platform::com::viewOf(folder);
            reason = FormatResText(m_services.module, strings::kNotSavedTo,
                                   {where, SaveFailureCause(m_services.module, hr, std::u16string(where))});
        }
        return SUCCEEDED(hr);
    });
}

bool CTalvoData::ClearFileName()
{
    // An empty name makes the next SaveDocument go to a unique copy in the catalog.
    return m_spDocument && SUCCEEDED(m_spDocument->put_FileName(Bstr::empty().get()));
}

bool CTalvoData::GetFileName(Bstr& name) const
{
    return m_spDocument && SUCCEEDED(m_spDocument->get_FileName(name.put()));
}

bool CTalvoData::GetCatalogPath(Bstr& path) const
{
    return m_spDocument && SUCCEEDED(m_spDocument->get_CatalogPath(path.put()));
}

void CTalvoData::OnProgress(long done, long total)
{
    if (m_services.frame) {
        m_services.frame->SetProgress(done, total);
    }
}

bool CTalvoData::GetEvent(ComPtr<IEventParams>& event) const
{
    ComPtr<IEventParams> found;
    // `event` is changed only on success, and a success that hands back no event counts as
    // failure.
    if (!IsValid() || FAILED(m_spDocument->get_Event(found.put())) || !found) {
        return false;
    }
    event = found;
    return true;
}

bool CTalvoData::GetEventShortName(Bstr& name) const
{
    ComPtr<IEventParams> event;
    return GetEvent(event) && SUCCEEDED(event->get_ShortName(name.put()));
}

bool CTalvoData::GetEventName(Bstr& name) const
{
    ComPtr<IEventParams> event;
    return GetEvent(event) && SUCCEEDED(event->get_Name(name.put()));
}

bool CTalvoData::GetEventDisplayName(std::u16string& name) const
{
    ComPtr<IEventParams> event;
    // The display name needs the module's strings, so without a module this is false.
    return m_services.module && GetEvent(event) && talvodesk::GetEventDisplayName(*event, *m_services.module, name);
}

long CTalvoData::GetEventCode() const
{
    Bstr name;
    if (!GetEventShortName(name)) {
        // 0 means no readable short name, while EventCodeOf gives 1 for a name that is readable
        // but unknown.
        return 0;
    }
    return EventCodeOf(name.view());
}

bool EventHasThreePositions(IEventParams* event)
{
    Variant value;
    if (!event || FAILED(event->get_Value(Bstr("_three_positions").get(), value.put()))) {
        return false;
    }
    // Empty and null mean the event has one position.
    if (value.type() == VT_EMPTY || value.type() == VT_NULL) {
        return false;
    }
    // An empty text also means one position; any other type, even a number 0, means three
    // positions.
    return value.type() != VT_BSTR || platform::com::viewOf(value.get().bstrVal).size() > 0;
}

bool CTalvoData::HasThreePositions() const
{
    ComPtr<IEventParams> event;
    return GetEvent(event) && EventHasThreePositions(event.get());
}

bool CTalvoData::GetShooterName(Bstr& name) const
{
    return readText(m_spDocument.get(), &ITalvoDocument::get_ShooterName, name);
}

bool CTalvoData::GetModelShooterName(Bstr& name) const
{
    return IsModelValid() && readText(m_spModel.get(), &ITalvoDocument::get_ShooterName, name);
}

bool CTalvoData::GetComments(Bstr& text) const
{
    return readStringValue(m_spDocument.get(), "_comments", text);
}

bool CTalvoData::GetModelComments(Bstr& text) const
{
    return IsModelValid() && readStringValue(m_spModel.get(), "_comments", text);
}

bool CTalvoData::GetPosition(Bstr& text) const
{
    return readStringValue(m_spDocument.get(), "_position", text);
}

bool CTalvoData::GetModelPosition(Bstr& text) const
{
    return IsModelValid() && readStringValue(m_spModel.get(), "_position", text);
}

bool CTalvoData::GetPositionText(std::u16string& text) const
{
    Bstr stored;
    const bool found = GetPosition(stored);
    return positionText(m_services.module, found, stored, text);
}

bool CTalvoData::GetModelPositionText(std::u16string& text) const
{
    Bstr stored;
    const bool found = GetModelPosition(stored);
    return positionText(m_services.module, found, stored, text);
}

long CTalvoData::GetFileVersion() const
{
    LONG version = 0;
    // 0 for an invalid document or a failed read.
    return IsValid() && SUCCEEDED(m_spDocument->get_FileVersion(&version)) ? version : 0;
}

bool CTalvoData::GetAimings(ComPtr<IAimingCollection>& aimings)
{
    if (!IsValid()) {
        return false;
    }
    // Built once per document; after a failed read the cache stays null, so the read is tried
    // again on the next call.
    if (!m_spAimings && FAILED(m_spDocument->get_Aimings(m_spAimings.put()))) {
        m_spAimings.reset();
    }
    aimings = m_spAimings;
    return aimings != nullptr;
}

bool CTalvoData::GetSightingAimings(ComPtr<IAimingCollection>& aimings)
{
    ComPtr<IAimingCollection> all;
    // Derived from the cached aimings. The out parameter gets the cache even when the practice is
    // not valid and false is returned.
    if (!m_spSightingAimings && GetAimings(all) && FAILED(all->get_Sighting(m_spSightingAimings.put()))) {
        m_spSightingAimings.reset();
    }
    aimings = m_spSightingAimings;
    return IsValid() && aimings != nullptr;
}

bool CTalvoData::GetMatchAimings(ComPtr<IAimingCollection>& aimings)
{
    ComPtr<IAimingCollection> all;
    if (!m_spMatchAimings && GetAimings(all) && FAILED(all->get_Match(m_spMatchAimings.put()))) {
        m_spMatchAimings.reset();
    }
    aimings = m_spMatchAimings;
    return IsValid() && aimings != nullptr;
}

bool CTalvoData::GetShots(ComPtr<IShotCollection>& shots)
{
    ComPtr<IAimingCollection> all;
    // The cache keeps whatever the hidden-shots flag was when it was built.
    if (!m_spShots && GetAimings(all) && FAILED(all->get_Shots(m_bIncludeHidden, m_spShots.put()))) {
        m_spShots.reset();
    }
    shots = m_spShots;
    return IsValid() && shots != nullptr;
}

bool CTalvoData::GetSightingShots(ComPtr<IShotCollection>& shots)
{
    ComPtr<IShotCollection> all;
    if (!m_spSightingShots && GetShots(all) && FAILED(all->get_Sighting(m_spSightingShots.put()))) {
        m_spSightingShots.reset();
    }
    shots = m_spSightingShots;
    return IsValid() && shots != nullptr;
}

bool CTalvoData::GetMatchShots(ComPtr<IShotCollection>& shots)
{
    ComPtr<IShotCollection> all;
    if (!m_spMatchShots && GetShots(all) && FAILED(all->get_Match(m_spMatchShots.put()))) {
        m_spMatchShots.reset();
    }
    shots = m_spMatchShots;
    return IsValid() && shots != nullptr;
}

bool CTalvoData::GetModelAimings(ComPtr<IAimingCollection>& aimings) const
{
    ComPtr<IAimingCollection> found;
    // Model collections are not cached but read on each call.
    if (!m_spModel || FAILED(m_spModel->get_Aimings(found.put())) || !found) {
        return false;
    }
    aimings = found;
    return true;
}

bool CTalvoData::GetModelShots(ComPtr<IShotCollection>& shots) const
{
    ComPtr<IAimingCollection> aimings;
    ComPtr<IShotCollection> found;
    // Model shots never include hidden shots.
    if (!GetModelAimings(aimings) || FAILED(aimings->get_Shots(VARIANT_FALSE, found.put())) || !found) {
        return false;
    }
    shots = found;
    return true;
}

bool CTalvoData::FindAiming(IShot* shot, ComPtr<IAiming>& aiming)
{
    ComPtr<IAimingCollection> aimings;
    return shot && GetAimings(aimings) && findAimingIn(aimings.get(), shot, aiming);
}

bool CTalvoData::FindModelAiming(IShot* shot, ComPtr<IAiming>& aiming) const
{
    ComPtr<IAimingCollection> aimings;
    return shot && GetModelAimings(aimings) && findAimingIn(aimings.get(), shot, aiming);
}

bool CTalvoData::GetCurrentShot(ComPtr<IShot>& shot) const
{
    shot = m_spCurrentShot;
    return shot != nullptr;
}

bool CTalvoData::GetCurrentAiming(ComPtr<IAiming>& aiming)
{
    return m_spCurrentShot && FindAiming(m_spCurrentShot.get(), aiming);
}

bool CTalvoData::SetCurrentShot(IShot* shot, CView* sender)
{
    // Compared by COM identity, so another interface pointer to the current shot changes nothing
    // and notifies no view.
    if (platform::com::isSameObject(shot, m_spCurrentShot.get())) {
        return false;
    }
    m_spCurrentShot = ComPtr<IShot>(shot);
    UpdateAllViews(sender, HintCurrentShot);
    return true;
}

void CTalvoData::SetShowSightings(bool show, bool notify)
{
    if (show == m_bShowSightings) {
        return;
    }
    m_bShowSightings = show;
    if (notify) {
        UpdateAllViews(nullptr, HintShowSightings);
    }
}

bool CTalvoData::ShotsOrdered(IShotCollection* shots, long& cache)
{
    // The cache holds -1 for unknown, 1 for ordered and 0 for not ordered. A null collection
    // leaves it at -1 and answers false. An empty collection caches 1.
    if (cache == -1 && shots) {
        const long count = countOf(shots);
        double previous = kFirstOrderedShotTime;
        long ordered = 1;
        for (long i = 1; i <= count && ordered == 1; ++i) {
            ComPtr<IShot> shot;
            DATE time = 0;
            if (FAILED(shots->get_Item(i, shot.put())) || FAILED(shot->get_ShotTime(&time))) {
                // The cache stays -1, so the next call scans again.
                return false; // Not known yet: asked again next time.
            }
            // Times must strictly increase, so times t, t+1 and t+1 give 0 at the third shot,
            // which ends the loop.
            ordered = time > previous ? 1 : 0;
            previous = time;
        }
        cache = ordered;
    }
    return cache == 1;
}

bool CTalvoData::HasOrderedShotTimes()
{
    ComPtr<IShotCollection> shots;
    if (!IsValid()) {
        return false;
    }
    // Shots are read only while the answer is unknown; once cached, the null pointer passed below
    // just lets the cache answer.
    if (m_nShotTimesOrdered == -1) {
        (void)GetShots(shots); // None counts as ordered.
    }
    return ShotsOrdered(shots.get(), m_nShotTimesOrdered);
}

bool CTalvoData::HasOrderedModelShotTimes()
{
    ComPtr<IShotCollection> shots;
    if (!IsModelValid()) {
        return false;
    }
    if (m_nModelShotTimesOrdered == -1) {
        (void)GetModelShots(shots); // None counts as ordered.
    }
    return ShotsOrdered(shots.get(), m_nModelShotTimesOrdered);
}

DATE CTalvoData::FirstMatchEnterTime()
{
    ComPtr<IAimingCollection> match;
    ComPtr<IAiming> first;
    ComPtr<IAimingAttr> attributes;
    DATE when = 0;
    // The enter time of the first match aiming; 0 when any step of the chain fails.
    if (!GetMatchAimings(match) || !match || FAILED(match->get_Item(1, first.put())) || !first ||
        FAILED(first->get_Attr(attributes.put())) || FAILED(attributes->get_EnterTime(&when))) {
        return 0;
    }
    return when;
}

bool CTalvoData::HasTriggerData()
{
    ComPtr<IShotCollection> shots;
    if (!GetShots(shots)) {
        return false;
    }
    const long count = countOf(shots.get());
    const Bstr name("_trigger");
    for (long i = 1; i <= count; ++i) {
        ComPtr<IShot> shot;
        ComPtr<IAimingTrace> trace;
        // Starting at -1 makes a read that does not set the index count as no trigger data; only
        // an index above 0 does.
        LONG index = -1;
        if (SUCCEEDED(shots->get_Item(i, shot.put())) && SUCCEEDED(shot->get_Trace(trace.put())) &&
            SUCCEEDED(trace->GetUserData(name.get(), &index)) && index > 0) {
            return true;
        }
    }
    return false;
}

long CTalvoData::GetReplayState()
{
    if (!m_spCurrentShot) {
        return 0;
    }
    if (m_nReplayState != 0) {
        bool running = false;
        // The views are asked whether a replay still runs; when none says so, the state drops back
        // to stopped.
        UpdateAllViews(nullptr, HintReplayRunning, AnswerHint{&running});
        if (!running) {
            m_nReplayState = 0;
        }
    }
    return m_nReplayState;
}

bool CTalvoData::StartReplay()
{
    if (!m_spCurrentShot) {
        return false;
    }
    bool vetoed = false;
    // Any view can veto the start through the answer hint, and then nothing is started.
    UpdateAllViews(nullptr, HintReplayQuery, AnswerHint{&vetoed});
    if (vetoed) {
        return false;
    }
    UpdateAllViews(nullptr, HintReplayStart);
    m_nReplayState = 2;
    return true;
}

void CTalvoData::PauseReplay()
{
    // Pausing works only while running (2) and resuming only while paused (1), each checked
    // against the views' answer.
    if (!m_spCurrentShot || GetReplayState() != 2) {
        return;
    }
    m_nReplayState = 1;
    UpdateAllViews(nullptr, HintReplayPause, ReplayPauseHint{/*paused=*/true});
}

void CTalvoData::ResumeReplay()
{
    if (!m_spCurrentShot || GetReplayState() != 1) {
        return;
    }
    m_nReplayState = 2;
    UpdateAllViews(nullptr, HintReplayPause, ReplayPauseHint{/*paused=*/false});
}

bool CTalvoData::StopReplay()
{
    // The views are told even when no replay runs, so this always returns true.
    UpdateAllViews(nullptr, HintReplayEnd);
    m_nReplayState = 0;
    return true;
}

std::uint16_t CTalvoData::GetPulse() const
{
    return IsValid() ? m_nPulse : 0;
}

bool CTalvoData::SetPulse(std::uint16_t pulse)
{
    // Views are told only when the value changes; every call returns true.
    if (pulse != m_nPulse) {
        m_nPulse = pulse;
        UpdateAllViews(nullptr, HintPulse);
    }
    return true;
}

long CTalvoData::GetPulseCount() const
{
    return IsValid() ? pulselog::count(m_spDocument.get(), "_pulse_s") : 0;
}

bool CTalvoData::GetPulseSample(long index, DATE& time, long& pulse) const
{
    Variant value;
    Variant when;
    // The index counts from the first stored entry. The value must be a 16-bit integer and the
    // time a finite date.
    if (!IsValid() || !pulselog::entry(m_spDocument.get(), index, "_pulse_s", "_pulse_t", value, when) ||
        value.type() != VT_I2 || when.type() != VT_DATE || !std::isfinite(when.get().date)) {
        return false;
    }
    time = when.get().date;
    pulse = value.get().iVal;
    return true;
}

bool CTalvoData::AddPulseSample(DATE time, std::int16_t pulse)
{
    if (!IsValid()) {
        return false;
    }
    ITalvoDocument* document = m_spDocument.get();
    long first = 0;
    long last = 0;
    DATE lastTime = 0;
    long lastPulse = 0;
    // A pulse equal to the last one stored is not written again, and that last entry keeps its
    // older time. For example, 72 followed by 72 stores one entry.
    if (pulselog::bounds(document, first, last) && GetPulseSample(last - first, lastTime, lastPulse) &&
        lastPulse == pulse) {
        return true;
    }
    long index = 0;
    // Value, time, then the last index are written in that order. A failed write stops the later
    // ones, so the last index moves only after both entries are written.
    return pulselog::nextIndex(document, index) &&
           pulselog::write(document, pulselog::key("_pulse_s", index), pulselog::int16Value(pulse)) &&
           pulselog::write(document, pulselog::key("_pulse_t", index), Variant::fromDate(time)) &&
           pulselog::write(document, Bstr("_pulse_li"), Variant::fromInt32(index));
}

} // namespace talvodesk
