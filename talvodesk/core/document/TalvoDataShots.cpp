/*
 * Shot-level work on the practice: adding hit and missed shots, reapplying the shot parameters (F
 * coefficient, real breach time, dispersion, group centring) to whole collections, stepping from
 * shot to shot, and the setters for position, names, comments, hidden shots and the model
 * practice. Most changes follow one order: SetModified, then ReleaseCollections so the next Get*
 * call builds the cached collections anew, then a hint through UpdateAllViews. Views that read
 * collections while handling the hint therefore see the changed set of shots. Collections are
 * indexed from 1.
 */
#include "talvodesk/core/document/TalvoData.h"

#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/document/ShotFacts.h"
#include "talvodesk/core/options/StringIds.h"

#include "interfaces/talvodata/IEventParams.h"
#include "platform/com/ObjectIdentity.h"
#include "platform/com/Variant.h"
#include "platform/registry/Key.h"

#include <algorithm>

namespace talvodesk {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// Series length used when the event gives none, or gives one below 1.
constexpr long kDefaultShotsPerSerie = 10;

ComPtr<IShot> itemOf(IShotCollection* shots, long index)
{
    ComPtr<IShot> shot;
    // On failure the pointer is emptied, so callers test it instead of the result code.
    if (FAILED(shots->get_Item(index, shot.put()))) {
        shot.reset();
    }
    return shot;
}

/// The 1-based position of `shot` in the collection by object identity, 0 when absent.
long positionOf(IShotCollection* shots, long count, IShot* shot)
{
    // Identities are compared rather than raw pointers, so the same shot reached through another
    // interface pointer still matches.
    IUnknown* wanted = platform::com::identityOf(shot);
    for (long i = 1; i <= count; ++i) {
        if (platform::com::identityOf(itemOf(shots, i).get()) == wanted) {
            return i;
        }
    }
    return 0;
}

/// Series of `size` shots: the first `sightings` shots count their series from shot 1, the rest from the shot
/// after them; the last sighting series may be shorter.
struct Series {
    long size;
    long sightings;

    // Example with size 10 and sightings 13: first(12) is 1 + 11/10*10 = 11, while first(14) has
    // base 14 and gives 14, and first(25) gives 14 + 11/10*10 = 24.
    long first(long p) const
    {
        const long base = p <= sightings ? 1 : sightings + 1;
        return base + (p - base) / size * size;
    }
    // Same example: last(12) is min(20, 13) = 13, so the last sighting series holds only shots 11
    // to 13, while last(14) is 23.
    long last(long p) const
    {
        const long end = first(p) + size - 1;
        return p <= sightings ? std::min(end, sightings) : end;
    }
};

} // namespace

void CTalvoData::ComputeRealBreach(IShot* shot)
{
    ComPtr<IRange> range;
    LONG index = 0;
    LONG first = 0;
    LONG last = 0;
    float x = 0;
    float y = 0;
    // Any failure leaves the shot's real breach values as they were.
    if (FAILED(shot->Range(0, 0, range.put())) || FAILED(range->Sec2Index(m_fRealBreachTime, &index)) ||
        FAILED(range->get_First(&first)) || FAILED(range->get_Last(&last))) {
        return;
    }
    // The max keeps the upper bound at least `first`, which std::clamp requires even when the
    // range reports last below first.
    index = std::clamp(index, first, std::max(first, last));
    // The real breach is read at the index matching m_fRealBreachTime seconds, using the current F
    // coefficient.
    if (SUCCEEDED(range->Breaches(index, m_nFCoefficient, &x, &y))) {
        (void)shot->put_RealBreachX(x); // A shot that refuses keeps its values.
        (void)shot->put_RealBreachY(y); // The same.
    }
}

void CTalvoData::NextDispersionOffset(IShot* shot)
{
    float dx = 0;
    float dy = 0;
    // The new offsets replace the shot's offsets; they are not added to them.
    if (m_services.dispersionOffset) {
        m_services.dispersionOffset(dx, dy, m_fDispersion);
    } else {
        GetDispersionOffset(dx, dy, m_fDispersion);
    }
    // A shot takes any offset: these cannot fail.
    (void)shot->put_OffsetX(dx);
    (void)shot->put_OffsetY(dy); // Any value: cannot fail.
}

// Shifts each hit's offset by the negative mean of the hits' breach positions. Example: hits at
// breaches (2,0) and (4,2) with zero offsets get offsets (-3,-1). Missed shots are neither counted
// nor moved.
bool CTalvoData::CentreShots(IShotCollection* shots)
{
    const long count = countOf(shots);
    float sumX = 0;
    float sumY = 0;
    long hits = 0;
    for (long i = 1; i <= count; ++i) {
        ComPtr<IShot> shot = itemOf(shots, i);
        float x = 0;
        float y = 0;
        if (shot && !isMissed(shot.get()) && SUCCEEDED(shot->get_BreachX(&x)) && SUCCEEDED(shot->get_BreachY(&y))) {
            sumX += x;
            sumY += y;
            ++hits;
        }
    }
    // Without any hit there is no mean, and nothing is changed.
    if (hits == 0) {
        return false;
    }
    const float meanX = sumX / static_cast<float>(hits);
    const float meanY = sumY / static_cast<float>(hits);
    for (long i = 1; i <= count; ++i) {
        ComPtr<IShot> shot = itemOf(shots, i);
        float offsetX = 0;
        float offsetY = 0;
        if (shot && !isMissed(shot.get()) && SUCCEEDED(shot->get_OffsetX(&offsetX)) &&
            SUCCEEDED(shot->get_OffsetY(&offsetY))) {
            // A shot takes any offset: these cannot fail.
            (void)shot->put_OffsetX(offsetX - meanX);
            (void)shot->put_OffsetY(offsetY - meanY); // Any value: cannot fail.
        }
    }
    return true;
}

bool CTalvoData::AddShot(IShot* shot, IAiming* aiming)
{
    ComPtr<IAimingCollection> aimings;
    // An aiming held already is kept once and answers S_OK; a failure is an aiming the practice cannot take.
    if (!GetAimings(aimings) || FAILED(aimings->Add(aiming))) {
        ShowStatus(strings::kShotNotAdded);
        return false;
    }
    // The cache is dropped before centring, so the group fetched below already holds the new shot.
    SetModified();
    ReleaseCollections();
    bool centred = false;
    if (shot && !isMissed(shot)) {
        ComPtr<IAimingAttr> attributes = attributesOf(shot);
        // Offsets are zeroed first because dispersion below may set new ones; without dispersion
        // they stay at zero.
        if (m_fRealBreachTime != 0) {
            // A shot and its attributes take any value: these cannot fail.
            (void)shot->put_OffsetX(0);
            (void)shot->put_OffsetY(0); // Any value: cannot fail.
            if (attributes) {
                (void)attributes->put_UseRealBreaches(VARIANT_TRUE); // Any value: cannot fail.
            }
            ComputeRealBreach(shot);
        }
        if (m_fDispersion > 0) {
            NextDispersionOffset(shot);
        }
        // Only the group the new shot belongs to is centred: match shots or sighting shots.
        if (m_bCentreGroup) {
            ComPtr<IShotCollection> group;
            if (isMatch(attributes.get()) ? GetMatchShots(group) : GetSightingShots(group)) {
                (void)CentreShots(group.get()); // False when no shot hit: nothing to centre.
            }
            // Set whenever centring is on, even when nothing moved, so views know other shots of
            // the group may have changed.
            centred = true;
        }
    }
    UpdateAllViews(nullptr, HintShotAdded, ShotAddedHint{aiming, shot, centred});
    return true;
}

bool CTalvoData::AddMissedShot(bool match, ComPtr<IShot>& shot)
{
    ComPtr<IAimingCollection> aimings;
    ComPtr<IAiming> aiming;
    if (!GetAimings(aimings) || FAILED(aimings->AddMissed(match ? VARIANT_TRUE : VARIANT_FALSE, aiming.put())) ||
        !aiming) {
        ShowStatus(strings::kShotNotAdded);
        return false;
    }
    SetModified();
    ReleaseCollections();
    ComPtr<IShot> added;
    (void)aiming->get_Shot(1, added.put()); // The new aiming always holds its one shot.
    // The caller's pointer is overwritten, and may come back empty if the aiming gives no shot.
    shot = added;
    UpdateAllViews(nullptr, HintShotAdded, ShotAddedHint{aiming.get(), added.get(), /*centred=*/false});
    return true;
}

bool CTalvoData::SetShotParameters(long fCoefficient, float controlInterval, long controlInterval2,
                                   float realBreachTime, float dispersion, bool centreGroup)
{
    // Equal values change nothing, and no hint is sent.
    if (fCoefficient == m_nFCoefficient && controlInterval == m_fControlInterval &&
        controlInterval2 == m_nControlInterval2 && realBreachTime == m_fRealBreachTime && dispersion == m_fDispersion &&
        centreGroup == m_bCentreGroup) {
        return true;
    }
    // A value outside its range is ignored and the old value stays. The other values are still
    // taken, and the shots are still reapplied. Example: a control interval of 7 keeps the
    // previous one.
    if (fCoefficient >= -500 && fCoefficient <= 500) {
        m_nFCoefficient = fCoefficient;
    }
    if (controlInterval >= 0.1F && controlInterval <= 5.0F) {
        m_fControlInterval = controlInterval;
    }
    if (controlInterval2 >= 1 && controlInterval2 <= 5) {
        m_nControlInterval2 = controlInterval2;
        if (m_services.settingsRoot) {
            // Best effort: only the next start loses it; this practice uses the new value.
            (void)m_services.settingsRoot->setDword(u"ControlInterval2", static_cast<DWORD>(controlInterval2));
        }
    }
    if (realBreachTime >= -5.0F && realBreachTime <= 0.5F) {
        m_fRealBreachTime = realBreachTime;
    }
    if (dispersion >= 0.0F && dispersion <= 50.0F) {
        m_fDispersion = dispersion;
    }
    // The centring switch has no range and is always taken.
    m_bCentreGroup = centreGroup;
    // The same pointer is reused; each Get* call replaces its content.
    ComPtr<IShotCollection> shots;
    if (GetSightingShots(shots)) {
        ApplyShotParameters(shots.get());
    }
    if (GetMatchShots(shots)) {
        ApplyShotParameters(shots.get());
    }
    if (GetModelShots(shots)) {
        ApplyShotParameters(shots.get());
    }
    UpdateAllViews(nullptr, HintShotParameters);
    return true;
}

bool CTalvoData::ApplyShotParameters(IShotCollection* shots)
{
    // Each hit's derived values are rebuilt from zero, so applying twice gives the same result
    // apart from fresh dispersion offsets.
    const long count = countOf(shots);
    long hits = 0;
    for (long i = 1; i <= count; ++i) {
        ComPtr<IShot> shot = itemOf(shots, i);
        if (!shot || isMissed(shot.get())) {
            continue;
        }
        ++hits;
        // A shot and its attributes take any value: these cannot fail.
        (void)shot->put_OffsetX(0);
        (void)shot->put_OffsetY(0); // Any value: cannot fail.
        if (ComPtr<IAimingAttr> attributes = attributesOf(shot.get())) {
            (void)attributes->put_FCoefficient(m_nFCoefficient); // Any value: cannot fail.
            // Any value: cannot fail.
            (void)attributes->put_UseRealBreaches(m_fRealBreachTime != 0 ? VARIANT_TRUE : VARIANT_FALSE);
        }
        (void)shot->put_RealBreachX(0); // Any value: cannot fail.
        (void)shot->put_RealBreachY(0); // Any value: cannot fail.
        if (m_fRealBreachTime != 0) {
            ComputeRealBreach(shot.get());
        }
    }
    // With no hit, dispersion and centring are skipped.
    if (hits == 0) {
        return true;
    }
    // The generator is called for every shot the collection returns, so each call scatters the
    // group anew.
    if (m_fDispersion > 0) {
        for (long i = 1; i <= count; ++i) {
            if (ComPtr<IShot> shot = itemOf(shots, i)) {
                NextDispersionOffset(shot.get());
            }
        }
    }
    // Centring comes last, so the scattered group's mean is moved back to the centre.
    if (m_bCentreGroup) {
        (void)CentreShots(shots); // False when no shot hit: nothing to centre.
    }
    return true;
}

long CTalvoData::AimingStepTarget(IShotCollection* list, long n, IShot* from, long p, int step)
{
    // The shot count of the aiming holding the shot at a position; 0 when there is none.
    const auto shotCountAt = [&](long position) -> long {
        ComPtr<IAiming> aiming;
        ComPtr<IShot> shot = position >= 1 && position <= n ? itemOf(list, position) : nullptr;
        LONG count = 0;
        return shot && FindAiming(shot.get(), aiming) && SUCCEEDED(aiming->get_ShotCount(&count)) ? count : 0;
    };
    ComPtr<IAiming> aiming;
    LONG c = 0;
    long i = 0; // The from shot's number within its aiming.
    // Leaves `i` at 0 when the shot's aiming or its place in it cannot be found; the step then
    // stays at `p`.
    if (FindAiming(from, aiming) && SUCCEEDED(aiming->get_ShotCount(&c))) {
        for (long k = 1; k <= c && i == 0; ++k) {
            ComPtr<IShot> shot;
            if (SUCCEEDED(aiming->get_Shot(k, shot.put())) && platform::com::isSameObject(shot.get(), from)) {
                i = k;
            }
        }
    }
    if (i == 0) {
        return p;
    }
    // Positions of an aiming's shots are taken as consecutive in the list. Example: five-shot
    // aimings, with `from` as shot 3 of the aiming at positions 6 to 10 (p 8): forward gives 10,
    // and from 10 forward gives 10 + 5 = 15.
    if (step > 0) {
        const long next = shotCountAt(p + 1);
        return i < c ? p + (c - i) : (next > 0 ? p + next : p);
    }
    // Backward from p 8 gives 8 - 3 + 1 = 6. From 6, the first of its aiming, the previous
    // aiming's count of 5 gives 1.
    const long previous = shotCountAt(p - 1);
    return i >= 2 ? p - i + 1 : (previous > 0 ? p - previous : p);
}

long CTalvoData::SeriesStepTarget(long p, int step)
{
    LONG size = 0;
    ComPtr<IEventParams> event;
    if (!GetEvent(event) || FAILED(event->get_MaxShotsPerSerie(&size)) || size < 1) {
        size = kDefaultShotsPerSerie;
    }
    ComPtr<IShotCollection> sightings;
    // Sighting shots count as series only when they are shown, which is when the list includes
    // them; otherwise series start at the first match shot.
    const long k = m_bShowSightings && GetSightingShots(sightings) ? countOf(sightings.get()) : 0;
    const Series series{size, k};
    // Example with size 10 and 13 sightings: backward from 14 gives first(14) = 14, which equals
    // p, so first(13) = 11. At position 1 the step stays.
    if (step < 0) {
        return p != series.first(p) ? series.first(p) : (p > 1 ? series.first(p - 1) : p);
    }
    // Forward from 12 gives 13; from 13 it gives last(14) = 23. NavigateShot clamps a target past
    // the end.
    return p != series.last(p) ? series.last(p) : series.last(p + 1);
}

bool CTalvoData::NavigateShot(IShot* from, ComPtr<IShot>& out, int step)
{
    ComPtr<IShotCollection> list;
    // The steps run over the shots the views show: all shots with sightings shown, else match
    // shots only.
    if (!(m_bShowSightings ? GetShots(list) : GetMatchShots(list))) {
        return false;
    }
    const long n = countOf(list.get());
    if (n == 0) {
        return false;
    }
    long q = 0;
    const long p = from ? positionOf(list.get(), n, from) : 0;
    // First and last do not need a starting shot.
    if (step == -3 || step == 3) {
        q = step < 0 ? 1 : n;
    } else if (!from) {
        q = step > 0 ? 1 : n;
    } else if (p == 0) {
        // A shot missing from the list, such as a hidden one, moves backward steps to the last
        // shot and forward steps to the first.
        q = step == -2 || step == -1 ? n : 1;
    } else if (step == -1 || step == 1) {
        q = p + step;
    } else if (step == -2 || step == 2) {
        q = GetEventCode() == kBiathlonEventCode ? AimingStepTarget(list.get(), n, from, p, step)
                                                 : SeriesStepTarget(p, step);
    } else {
        // Any other step value stays in place, so `out` is left untouched.
        q = p;
    }
    q = std::clamp(q, 1L, n);
    // Only a move writes `out`; the result reports whatever `out` holds, including a shot it held
    // before the call.
    if (q != p) {
        out = itemOf(list.get(), q);
    }
    return out != nullptr;
}

bool CTalvoData::SetIncludeHidden(bool include)
{
    const VARIANT_BOOL flag = include ? VARIANT_TRUE : VARIANT_FALSE;
    if (flag == m_bIncludeHidden) {
        return true;
    }
    m_bIncludeHidden = flag;
    // Cached collections depend on the switch, so they are dropped even when no view is told.
    ReleaseCollections();
    ComPtr<IAimingCollection> aimings;
    ComPtr<IShotCollection> all;
    // Hidden shots are included here to find whether any exists. Without one the visible set is
    // unchanged and no hint is needed; failing to read returns true all the same.
    if (!GetAimings(aimings) || FAILED(aimings->get_Shots(VARIANT_TRUE, all.put()))) {
        return true;
    }
    const long count = countOf(all.get());
    for (long i = 1; i <= count; ++i) {
        ComPtr<IShot> shot = itemOf(all.get(), i);
        VARIANT_BOOL hidden = VARIANT_FALSE;
        if (shot && SUCCEEDED(shot->get_Hidden(&hidden)) && hidden == VARIANT_TRUE) {
            UpdateAllViews(nullptr, HintReset);
            break;
        }
    }
    return true;
}

bool CTalvoData::SetPosition(BSTR position)
{
    Bstr stored;
    if (!IsValid()) {
        return false;
    }
    // An unchanged position neither marks the practice modified nor sends a hint.
    if (GetPosition(stored) && stored.view() == platform::com::viewOf(position)) {
        return true;
    }
    if (FAILED(m_spDocument->put_Value(Bstr("_position").get(), Variant::fromString(Bstr::copyOf(position)).get()))) {
        return false;
    }
    SetModified();
    UpdateAllViews(nullptr, HintPosition);
    return true;
}

bool CTalvoData::SetShooterName(std::u16string_view name, CView* sender)
{
    Bstr stored;
    if (!IsValid()) {
        return false;
    }
    if (GetShooterName(stored) && stored.view() == name) {
        return true;
    }
    if (FAILED(m_spDocument->put_ShooterName(Bstr(name).get()))) {
        return false;
    }
    SetModified();
    UpdateAllViews(sender, HintShooterName);
    return true;
}

bool CTalvoData::SetComments(std::u16string_view text, CView* sender)
{
    Bstr stored;
    if (!IsValid()) {
        return false;
    }
    if (GetComments(stored) && stored.view() == text) {
        return true;
    }
    if (FAILED(m_spDocument->put_Value(Bstr("_comments").get(), Variant::fromString(Bstr(text)).get()))) {
        return false;
    }
    SetModified();
    UpdateAllViews(sender, HintComments);
    return true;
}

bool CTalvoData::ClearShots()
{
    if (!m_spDocument) {
        return false;
    }
    // The current shot goes first, since ClearShots removes it from the practice.
    m_spCurrentShot.reset();
    (void)m_spDocument->ClearShots(); // The aimings go; the event stays.
    ReleaseCollections();
    m_bShowSightings = false;
    SetModified();
    UpdateAllViews(nullptr, HintReset);
    return true;
}

bool CTalvoData::CloseModel()
{
    // Views are told only when a model was shown.
    if (m_spModel) {
        m_spModel.reset();
        UpdateAllViews(nullptr, HintModel);
    }
    return true;
}

bool CTalvoData::OpenModel(BSTR path)
{
    const bool hadModel = m_spModel != nullptr;
    // The old model goes before loading, so a refused file leaves no model at all.
    m_spModel.reset();
    ComPtr<ITalvoDocument> model;
    ComPtr<IEventParams> ownEvent;
    ComPtr<IEventParams> modelEvent;
    ComPtr<IAimingCollection> aimings;
    LONG count = 0;
    if (m_services.frame) {
        m_services.frame->SetWaitCursor(true);
    }
    // Accepted only when the file loads, shares the same event object as the practice, and holds
    // more than one aiming.
    const bool accepted =
        LoadInto(model, path) && GetEvent(ownEvent) && SUCCEEDED(model->get_Event(modelEvent.put())) &&
        platform::com::isSameObject(ownEvent.get(), modelEvent.get()) && SUCCEEDED(model->get_Aimings(aimings.put())) &&
        SUCCEEDED(aimings->get_Count(&count)) && count > 1;
    if (m_services.frame) {
        m_services.frame->SetWaitCursor(false);
    }
    if (!accepted) {
        if (hadModel) {
            UpdateAllViews(nullptr, HintModel);
        }
        return false;
    }
    (void)model->ClearSightingShots(); // Cannot fail.
    (void)aimings->get_Count(&count);  // Counted above, where a failure refused the model.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IAiming> aiming;
        ComPtr<IAimingAttr> attributes;
        if (SUCCEEDED(aimings->get_Item(i, aiming.put())) && SUCCEEDED(aiming->get_Attr(attributes.put()))) {
            (void)attributes->put_FCoefficient(m_nFCoefficient); // Any value: cannot fail.
        }
    }
    m_spModel = model;
    // Reset to -1, its starting value, so nothing learnt about an earlier model's shot times
    // carries over.
    m_nModelShotTimesOrdered = -1;
    UpdateAllViews(nullptr, HintModel);
    return true;
}

bool CTalvoData::SelectAimingFirstShot(IAiming* aiming, CView* sender)
{
    ComPtr<IShot> first;
    if (!aiming || FAILED(aiming->get_Shot(1, first.put()))) {
        return false;
    }
    // False also when that shot already is the current one.
    return SetCurrentShot(first.get(), sender);
}

bool CTalvoData::SetShotHidden(IShot* shot, bool hide)
{
    if (!shot) {
        return false;
    }
    ComPtr<IShot> next;
    // The next or previous shot is found before the flag changes, while the cached list still
    // holds the shot. When hidden shots are included the current shot stays.
    if (hide && m_bIncludeHidden != VARIANT_TRUE && platform::com::isSameObject(shot, m_spCurrentShot.get())) {
        if (!NavigateShot(shot, next, 1)) {
            (void)NavigateShot(shot, next, -1); // None either way: the hidden shot stays current.
        }
    }
    (void)shot->put_Hidden(hide ? VARIANT_TRUE : VARIANT_FALSE); // A flag: cannot fail.
    if (next && !platform::com::isSameObject(next.get(), m_spCurrentShot.get())) {
        m_spCurrentShot = next;
    }
    // The hidden flag changes the visible set, so the cache is dropped after the flag is written.
    ReleaseCollections();
    SetModified();
    UpdateAllViews(nullptr, HintReset);
    return true;
}

bool CTalvoData::DeleteSightingShots()
{
    if (!m_spDocument) {
        return false;
    }
    // The replacement is taken before the sighting shots are cleared, from the match shots, which
    // stay.
    if (m_spCurrentShot && !isMatch(m_spCurrentShot.get())) {
        // The current shot goes with the sighting shots: the first match shot, or none, takes its place.
        ComPtr<IShotCollection> matchShots;
        m_spCurrentShot =
            GetMatchShots(matchShots) && countOf(matchShots.get()) > 0 ? itemOf(matchShots.get(), 1) : nullptr;
    }
    (void)m_spDocument->ClearSightingShots(); // Cannot fail.
    ReleaseCollections();
    m_bShowSightings = false;
    SetModified();
    UpdateAllViews(nullptr, HintReset);
    return true;
}

} // namespace talvodesk
