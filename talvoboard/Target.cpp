/*
 * Implements the target control: a COM object that draws a target face with aimings, their shots
 * and traces, drawing elements, labels and a replay, in a TargetWidget it owns. All display state
 * lives in m_state, shared by reference with the replay and mouse bindings through a TargetAccess
 * that also fires events through the connection point. Calls take lock(), change m_state and call
 * refresh, which invalidates the widget so its paint callback redraws everything through
 * TargetPainter; UpdateAiming instead draws only the new part of a trace. Zoom is kept as the
 * visible rectangle of the face, and GetImage draws the same picture into a metafile or a cached
 * bitmap.
 */
#include "talvoboard/Target.h"

#include "talvoboard/ObjectIdentity.h"
#include "talvoboard/TargetMouseBinding.h"
#include "talvoboard/TargetReplayBinding.h"
#include "talvoboard/TargetWidget.h"
#include "talvoboard/internal/PropertyTable.h"
#include "talvoboard/internal/TargetGeometry.h"
#include "talvoboard/internal/TargetPainter.h"
#include "talvoboard/internal/Zoom.h"

#include "interfaces/talvoboard/DispIds.h"
#include "interfaces/talvodata/Guids.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ObjectIdentity.h"
#include "platform/com/Property.h"
#include "platform/gfx/BitmapQt.h"
#include "platform/gfx/DrawContextQt.h"
#include "platform/gfx/Himetric.h"
#include "platform/gfx/PictureObject.h"
#include "platform/gfx/PictureRecorder.h"
#include "platform/gfx/TextMeasureQt.h"

#include <QApplication>

#include <algorithm>
#include <utility>

namespace talvoboard {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::copyFlag;
using platform::com::copyProperty;
using platform::com::fromVariantBool;
using platform::com::isOneBasedIndex;
using platform::com::isSameObject;
using platform::com::Notify;
using platform::com::storeProperty;
using platform::gfx::DrawContext;
using platform::gfx::Rect;
using platform::gfx::Resolution;
using platform::gfx::Size;

namespace {

/// The screen resolution the extent is measured in.
constexpr Resolution kScreen{};

// Label positions are 1 and 2, indexing labels[0] and labels[1].
bool isLabelPosition(LONG position)
{
    return position == 1 || position == 2;
}

} // namespace

// Both a QApplication and the event manager are needed; put_EventShortName looks events up in the
// manager. Either failure is returned as an Error and no control is made.
platform::Result<ComPtr<CTarget>> CTarget::create()
{
    // The control is a widget: without a widget application (a console program) it cannot be made.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return platform::Error{E_UNEXPECTED, "the target control needs a QApplication"};
    }
    ComPtr<IEventManager> events;
    const HRESULT hr = CoCreateInstance(talvodata::CLSID_EventManager, nullptr, CLSCTX_INPROC_SERVER,
                                        IEventManager::kIid, events.putVoid());
    if (FAILED(hr)) {
        return platform::Error{hr, "the event manager cannot be made"};
    }
    return ComPtr<CTarget>(new CTarget(std::move(events)));
}

// The widget's paint callback and the bindings' event callback capture this, and the destructor
// deletes the widget. Both bindings attach to the widget, replay first; setExtent then sizes the
// widget from the extent the control starts with.
CTarget::CTarget(ComPtr<IEventManager> events)
    : m_events(std::move(events)),
      m_eventPoint(platform::com::makeComObject<platform::com::ConnectionPoint>(this, DIID__ITargetEvents))
{
    m_widget = new TargetWidget([this](DrawContext& context, const Rect& bounds) { paint(context, bounds); });
    const TargetAccess access{*this, m_state, m_widget,
                              [this](DISPID dispId, std::vector<platform::com::Variant> arguments) {
                                  m_eventPoint->fire(dispId, std::move(arguments));
                              }};
    m_replay = std::make_unique<TargetReplayBinding>(access);
    m_mouse = std::make_unique<TargetMouseBinding>(access);
    m_replay->attach(*m_widget);
    m_mouse->attach(*m_widget);
    setExtent(m_extent);
}

CTarget::~CTarget()
{
    m_eventPoint->detachContainer();
    delete m_widget.data(); // Null when a host's parent already deleted it.
}

// While updates are off only a pending flag is set, which put_EnableUpdate replays; otherwise the
// widget is invalidated, and the whole picture is redrawn through paint.
void CTarget::refresh()
{
    m_ownerThread.assertOwnerThread(); // The widget lives on the control's thread.
    if (!m_state.enableUpdate) {
        m_state.updatePending = true;
        return;
    }
    if (m_widget) {
        m_widget->invalidate();
    }
}

// Combines the widget's client rectangle, empty without a widget, with the visible part of the
// face; VisibleWidth and VisibleHeight read their sizes from it.
TargetDrawSurface CTarget::windowSurface() const
{
    const Rect client = m_widget ? m_widget->clientRect() : Rect{};
    return TargetDrawSurface(client, m_state.visible);
}

// Setting the rectangle already shown changes nothing and draws nothing.
void CTarget::showRectangle(const Rect& visible)
{
    if (visible != m_state.visible) {
        m_state.visible = visible;
        refresh();
    }
}

TargetOverlay CTarget::overlay() const
{
    // The bindings come after the widget, which may ask for a drawing in between.
    TargetOverlay shown = m_replay ? m_replay->overlay() : TargetOverlay{};
    // The mouse binding's drag and zoom-rectangle fields overwrite the same fields of the replay's
    // overlay; either binding may still be null while the constructor runs.
    if (m_mouse) {
        const TargetMouse& mouse = m_mouse->mouse();
        shown.dragShot = mouse.dragShot();
        shown.draggingShot = mouse.isDraggingShot();
        shown.dragAnchor = mouse.dragAnchor();
        shown.dragCurrent = mouse.dragCurrent();
        shown.drawingZoomRectangle = mouse.isDrawingZoomRectangle();
        shown.zoomAnchor = mouse.anchor();
        shown.zoomCurrent = mouse.current();
    }
    return shown;
}

// Draws the whole control under the lock; whether the painter drew the zoom rectangle is handed
// back to the mouse binding after each full paint.
void CTarget::paint(DrawContext& context, const Rect& bounds)
{
    m_ownerThread.assertOwnerThread();
    auto guard = lock();
    TargetPainter painter(context, TargetDrawSurface(bounds, m_state.visible), m_state, overlay());
    painter.paintAll(m_userMode);
    if (m_mouse) {
        m_mouse->mouse().setZoomRectangleDrawn(painter.zoomRectangleDrawn());
    }
}

// Stores the extent exactly and sizes the widget from it at screen resolution; a negative extent
// gives a size of 0.
void CTarget::setExtent(Size himetric)
{
    m_extent = himetric;
    if (m_widget) {
        const Rect pixels = platform::gfx::pixelsFromHimetric({0, 0, himetric.cx, himetric.cy}, kScreen);
        m_widget->resize(std::max(pixels.width(), 0), std::max(pixels.height(), 0));
    }
}

// The widget's size wins only when it differs from the size the stored extent maps to. Example: an
// extent mapping to 200 x 100 pixels on a 200 x 100 widget is returned as stored, not rounded
// through pixels; after a resize to 300 x 100 it becomes the himetric size of that client
// rectangle.
Size CTarget::extent()
{
    if (m_widget) {
        const Rect current = platform::gfx::pixelsFromHimetric({0, 0, m_extent.cx, m_extent.cy}, kScreen);
        // A size the extent already gives keeps the extent, so a loaded extent survives its own rounding.
        if (current.width() != m_widget->width() || current.height() != m_widget->height()) {
            const Rect himetric = platform::gfx::himetricFromPixels(m_widget->clientRect(), kScreen);
            m_extent = {himetric.width(), himetric.height()};
        }
    }
    return m_extent;
}

// Content.

HRESULT CTarget::get_Item(LONG nIndex, IAiming** pVal)
{
    // Items count from 1: with 3 aimings, 1 to 3 are valid and 0 or 4 give E_INVALIDARG, with
    // *pVal left null.
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    auto guard = lock();
    if (!isOneBasedIndex(nIndex, m_state.aimings.size())) {
        return E_INVALIDARG;
    }
    return m_state.aimings[static_cast<std::size_t>(nIndex) - 1].aiming.copyTo(pVal);
}

HRESULT CTarget::get_Count(LONG* pVal)
{
    auto guard = lock();
    return copyProperty(static_cast<LONG>(m_state.aimings.size()), pVal);
}

HRESULT CTarget::Add(IAiming* pAiming)
{
    // An aiming already held is not added twice and the call still succeeds. A new entry starts
    // with nothing drawn; with auto zoom on, the view is refitted before the repaint so the new
    // aiming is in frame.
    if (!pAiming) {
        return E_INVALIDARG;
    }
    auto guard = lock();
    if (m_state.heldAimings.contains(pAiming)) {
        return S_OK;
    }
    m_state.aimings.push_back({ComPtr<IAiming>(pAiming), 0, 0});
    m_state.heldAimings.add(pAiming);
    if (m_state.autoZoom) {
        zoomToFit(false);
    }
    refresh();
    return S_OK;
}

HRESULT CTarget::Clear()
{
    // Mouse actions end before the shots they may refer to are released; replay, elements,
    // selection, aimings and both labels go too, and auto zoom refits to the empty target.
    auto guard = lock();
    m_mouse->mouse().abort();
    m_state.elements.clear();
    m_state.selectedAiming.reset();
    m_state.selectedShot.reset();
    m_mouse->mouse().releaseDragShot();
    m_replay->replay().clear();
    m_state.aimings.clear();
    m_state.heldAimings.clear();
    m_state.labels = {};
    if (m_state.autoZoom) {
        zoomToFit(false);
    }
    refresh();
    return S_OK;
}

HRESULT CTarget::get_SelectedAiming(IAiming** pVal)
{
    if (!pVal) {
        return E_INVALIDARG;
    }
    auto guard = lock();
    return m_state.selectedAiming.copyTo(pVal);
}

HRESULT CTarget::get_SelectedShot(IShot** pVal)
{
    if (!pVal) {
        return E_INVALIDARG;
    }
    auto guard = lock();
    return m_state.selectedShot.copyTo(pVal);
}

HRESULT CTarget::put_SelectedShot(IShot* newVal)
{
    // Looks for newVal among each held aiming's shots, numbered from 1, by COM identity. Selecting
    // the same aiming and shot again draws nothing.
    auto guard = lock();
    auto& aimings = m_state.aimings;
    for (std::size_t index = 0; newVal && index < aimings.size(); ++index) {
        LONG shots = 0;
        (void)aimings[index].aiming->get_ShotCount(&shots); // No count, no shots.
        for (LONG number = 1; number <= shots; ++number) {
            ComPtr<IShot> shot;
            if (FAILED(aimings[index].aiming->get_Shot(number, shot.put())) || !isSameObject(shot.get(), newVal)) {
                continue;
            }
            if (isSameObject(m_state.selectedAiming.get(), aimings[index].aiming.get()) &&
                isSameObject(m_state.selectedShot.get(), newVal)) {
                return S_OK;
            }
            // The swap below renumbers Item: with 3 aimings and the shot in the first, Item(1)
            // afterwards returns what was the third.
            m_state.selectedAiming = aimings[index].aiming;
            m_state.selectedShot = ComPtr<IShot>(newVal);
            // The selected aiming is drawn last, on top of the others.
            std::swap(aimings[index], aimings.back());
            refresh();
            return S_OK;
        }
    }
    // A null shot, or one no held aiming has, clears the selection; the control repaints only when
    // something was selected before.
    const bool wasSelected = m_state.selectedAiming || m_state.selectedShot;
    m_state.selectedAiming.reset();
    m_state.selectedShot.reset();
    if (wasSelected) {
        refresh();
    }
    return S_OK;
}

HRESULT CTarget::SetShotCorrection(IShot* pShot, float dx, float dy)
{
    // With dragging off the call does nothing and succeeds, even for a null shot. A shot no held
    // aiming holds is also ignored; otherwise the mouse binding records the correction for the
    // aiming that holds it.
    auto guard = lock();
    if (!m_state.dragable) {
        return S_OK;
    }
    if (!pShot) {
        return E_INVALIDARG;
    }
    const auto holder = std::find_if(m_state.aimings.begin(), m_state.aimings.end(),
                                     [&](const AimingEntry& entry) { return holdsShot(entry.aiming.get(), pShot); });
    if (holder == m_state.aimings.end()) {
        return S_OK;
    }
    m_mouse->mouse().setCorrection(holder->aiming.get(), pShot, dx, dy);
    refresh();
    return S_OK;
}

HRESULT CTarget::AddElement(enumTargetElementType Type, float Left, float Top, float Width, float Height,
                            ITargetElement** ppElement)
{
    // The element is made and set up outside the lock; the first failing setter's error is
    // returned and the element dropped. On success the list keeps one reference and the caller
    // gets another.
    if (!ppElement) {
        return E_POINTER;
    }
    *ppElement = nullptr;
    ComPtr<ITargetElement> element;
    if (FAILED(CoCreateInstance(talvodata::CLSID_TargetElement, nullptr, CLSCTX_INPROC_SERVER, ITargetElement::kIid,
                                element.putVoid()))) {
        return E_FAIL;
    }
    RETURN_IF_FAILED(element->put_Type(Type));
    RETURN_IF_FAILED(element->put_Left(Left));
    RETURN_IF_FAILED(element->put_Top(Top));
    RETURN_IF_FAILED(element->put_Width(Width));
    RETURN_IF_FAILED(element->put_Height(Height));
    auto guard = lock();
    m_state.elements.push_back(element);
    refresh();
    *ppElement = element.detach();
    return S_OK;
}

HRESULT CTarget::get_Elements(LONG index, ITargetElement** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    auto guard = lock();
    // Elements count from 1, as items do.
    if (!isOneBasedIndex(index, m_state.elements.size())) {
        return E_INVALIDARG;
    }
    return m_state.elements[static_cast<std::size_t>(index) - 1].copyTo(pVal);
}

HRESULT CTarget::get_ElementCount(LONG* pVal)
{
    auto guard = lock();
    return copyProperty(static_cast<LONG>(m_state.elements.size()), pVal);
}

HRESULT CTarget::ClearElements()
{
    auto guard = lock();
    // Clearing an empty list draws nothing.
    if (!m_state.elements.empty()) {
        m_state.elements.clear();
        refresh();
    }
    return S_OK;
}

HRESULT CTarget::Refresh()
{
    auto guard = lock();
    refresh();
    return S_OK;
}

HRESULT CTarget::UpdateAiming(IAiming* pAiming)
{
    // Draws only what is new in an aiming's trace, tracked per aiming by drawnTo, the last sample
    // drawn, and shotsDrawn. An aiming not held, or traces switched off, does nothing.
    auto guard = lock();
    const auto entry = std::find_if(m_state.aimings.begin(), m_state.aimings.end(), [&](const AimingEntry& held) {
        return pAiming && isSameObject(held.aiming.get(), pAiming);
    });
    if (entry == m_state.aimings.end() || !m_state.displayTrace) {
        return S_OK;
    }
    ComPtr<IAimingTrace> trace;
    LONG first = 0;
    LONG last = 0;
    // An aiming without a readable trace range is left as it is.
    if (FAILED(pAiming->get_Trace(trace.put())) || !trace || FAILED(trace->get_First(&first)) ||
        FAILED(trace->get_Last(&last))) {
        return S_OK;
    }
    // Drawing resumes at the later of the last drawn sample and the trace's first; there is
    // nothing new once that reaches last.
    const LONG drawnTo = std::max(entry->drawnTo, first);
    if (drawnTo >= last) {
        return S_OK;
    }
    // With updates off, refresh only marks a full repaint as pending, and the counters are not
    // advanced.
    if (!m_state.enableUpdate) {
        refresh();
        return S_OK;
    }
    LONG shots = 0;
    (void)pAiming->get_ShotCount(&shots); // No count, no new shots.
    // A shot added since the last draw redraws every breach filled and the whole trace from first.
    // Otherwise only the tail is drawn, backed up by the heading length in samples: with drawnTo
    // 500, last 620 and 50 heading samples it draws 450 to 620.
    const bool newShots = shots > entry->shotsDrawn;
    if (newShots) {
        entry->shotsDrawn = shots;
    }
    // The progress is recorded even when there is no widget to draw in.
    entry->drawnTo = last;
    if (!m_widget) {
        return S_OK;
    }
    m_ownerThread.assertOwnerThread(); // Draws into the window.
    const ComPtr<IAiming> aiming(pAiming);
    m_widget->drawIncrement([&](DrawContext& context, const Rect& bounds) {
        TargetPainter painter(context, TargetDrawSurface(bounds, m_state.visible), m_state, overlay());
        if (newShots) {
            painter.breaches(/*filled=*/true);
            painter.trace(aiming.get(), first, last);
        } else {
            painter.trace(aiming.get(), std::max(first, drawnTo - painter.headingSamples(aiming.get())), last);
        }
    });
    return S_OK;
}

// Event and face.

HRESULT CTarget::get_Event(IEventParams** pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    auto guard = lock();
    if (!m_state.event) {
        return E_INVALIDARG;
    }
    return m_state.event.copyTo(pVal);
}

HRESULT CTarget::put_Event(IEventParams* newVal)
{
    // The face comes from the event's target 1; its form size is read before the lock, and any
    // failure leaves the state as it was. The view resets to the whole centred face, dropping any
    // zoom.
    if (!newVal) {
        return E_INVALIDARG;
    }
    ComPtr<ITargetParams> face;
    RETURN_IF_FAILED(newVal->get_Target(1, face.put()));
    float width = 0.0f;
    float height = 0.0f;
    RETURN_IF_FAILED(face->get_FormWidth(&width));
    RETURN_IF_FAILED(face->get_FormHeight(&height));
    auto guard = lock();
    m_state.event = ComPtr<IEventParams>(newVal);
    m_state.targetParams = std::move(face);
    m_state.face = centredForm(width, height);
    m_state.visible = m_state.face;
    refresh();
    return S_OK;
}

HRESULT CTarget::get_EventShortName(BSTR* pVal)
{
    return getProperty(m_state.eventShortName, pVal);
}

HRESULT CTarget::put_EventShortName(BSTR newVal)
{
    // The name is kept even when no event has it; an event found is applied as by put_Event, whose
    // result is returned.
    auto guard = lock();
    m_state.eventShortName = Bstr::copyOf(newVal);
    ComPtr<IEventParams> event;
    if (SUCCEEDED(m_events->FindByShortName(newVal, event.put())) && event) {
        return put_Event(event.get());
    }
    return S_OK;
}

HRESULT CTarget::get_SubTarget(LONG* pVal)
{
    return getProperty(m_state.subTarget, pVal);
}

HRESULT CTarget::put_SubTarget(LONG newVal)
{
    return putProperty(m_state.subTarget, newVal, Notify::OnChange, repaint());
}

// Zoom.

HRESULT CTarget::get_Zoom(float* pVal)
{
    return getProperty(m_state.zoom, pVal);
}

HRESULT CTarget::put_Zoom(float newVal)
{
    // Accepts 0 to 10 inclusive; NaN fails both comparisons and is rejected. Without a face the
    // value is only stored; with one, zoomLevel may adjust it and give a new visible rectangle.
    if (!(newVal >= 0.0f && newVal <= 10.0f)) {
        return E_INVALIDARG;
    }
    auto guard = lock();
    m_state.zoom = storedZoom(newVal);
    if (!m_state.targetParams) {
        return S_OK;
    }
    const ZoomLevel level = zoomLevel(m_state.zoom, m_state.event.get(), m_state.targetParams.get(), m_state.face);
    m_state.zoom = level.zoom;
    if (level.visible) {
        showRectangle(*level.visible);
    }
    return S_OK;
}

HRESULT CTarget::get_AutoZoom(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.autoZoom, pVal);
}

HRESULT CTarget::put_AutoZoom(VARIANT_BOOL newVal)
{
    // Refits only when auto zoom is switched on, not when it was on already or goes off.
    auto guard = lock();
    if (storeProperty(m_state.autoZoom, fromVariantBool(newVal), Notify::OnChange) && m_state.autoZoom) {
        zoomToFit(false);
    }
    return S_OK;
}

HRESULT CTarget::ZoomTo(float Left, float Top, float Width, float Height)
{
    auto guard = lock();
    return zoomTo(Left, Top, Width, Height);
}

HRESULT CTarget::zoomTo(float left, float top, float width, float height)
{
    // Sizes are in the millimetres the Visible getters report, turned to units for a left, top,
    // right, bottom rectangle. Either side below the face's minimum zoom side gives E_INVALIDARG
    // with the view unchanged; no face gives E_UNEXPECTED.
    if (!m_state.targetParams) {
        return E_UNEXPECTED;
    }
    const float minimum = minimumZoomSide(m_state.targetParams.get());
    if (minimum > width || minimum > height) {
        return E_INVALIDARG;
    }
    const LONG x = toUnits(left);
    const LONG y = toUnits(top);
    showRectangle({x, y, x + toUnits(width), y + toUnits(height)});
    return S_OK;
}

HRESULT CTarget::ZoomToFit(VARIANT_BOOL vbSquare)
{
    auto guard = lock();
    // Only VARIANT_TRUE asks for a square frame.
    zoomToFit(vbSquare == VARIANT_TRUE);
    return S_OK;
}

// Frames the aimings, with their traces when shown, in a rectangle centred on the origin: half
// extents 30 x 20 give zoomTo(-30, -20, 60, 40). Without a face nothing happens.
void CTarget::zoomToFit(bool square)
{
    if (!m_state.targetParams) {
        return;
    }
    const HalfExtents half =
        fitHalfExtents(m_state.aimings, m_state.displayTrace, m_state.event.get(), m_state.targetParams.get(), square);
    (void)zoomTo(-half.x, -half.y, 2.0f * half.x, 2.0f * half.y); // A frame below the minimum keeps the view.
}

HRESULT CTarget::get_VisibleLeft(float* pVal)
{
    auto guard = lock();
    return copyProperty(toMillimetres(m_state.visible.left), pVal);
}

HRESULT CTarget::get_VisibleTop(float* pVal)
{
    auto guard = lock();
    return copyProperty(toMillimetres(m_state.visible.top), pVal);
}

// The width comes from the draw surface, which joins the client rectangle with the visible
// rectangle.
HRESULT CTarget::get_VisibleWidth(float* pVal)
{
    auto guard = lock();
    return copyProperty(toMillimetres(windowSurface().visibleWidth()), pVal);
}

HRESULT CTarget::get_VisibleHeight(float* pVal)
{
    auto guard = lock();
    return copyProperty(toMillimetres(windowSurface().visibleHeight()), pVal);
}

// A metafile is a fresh recording on each call. A bitmap is redrawn only when none is cached or
// the recording differs from the one it was drawn from, so the recording is made either way as the
// cache key. An empty client rectangle gives E_FAIL, a bitmap that cannot be allocated
// E_OUTOFMEMORY.
HRESULT CTarget::GetImage(VARIANT_BOOL Metafile, IDispatch** Image)
{
    if (!Image) {
        return E_POINTER;
    }
    *Image = nullptr;
    m_ownerThread.assertOwnerThread(); // Text is measured with the GUI thread's fonts.
    auto guard = lock();
    // The window's size also before it was ever shown.
    const Rect client = m_widget ? m_widget->clientRect() : Rect{};
    if (client.isEmpty()) {
        return E_FAIL;
    }
    const TargetDrawSurface surface(client, m_state.visible);
    platform::gfx::Picture recording = recordedDrawing(surface);
    if (Metafile != VARIANT_TRUE && (m_image.isEmpty() || !(recording == m_imageRecording))) {
        QImage image(client.width(), client.height(), QImage::Format_RGB32);
        if (image.isNull()) {
            return E_OUTOFMEMORY;
        }
        paintImage(image, surface);
        m_image = platform::gfx::Picture::fromBitmap(platform::gfx::toBitmap(image), kScreen);
        m_imageRecording = recording;
    }
    // The metafile takes the recording itself; the bitmap path hands out the cached picture and
    // keeps it for the next call.
    const auto object = platform::gfx::PictureObject::create(Metafile == VARIANT_TRUE ? std::move(recording) : m_image);
    return object->QueryInterface(IDispatch::kIid, reinterpret_cast<void**>(Image));
}

// Records the full drawing, clipped to the viewport and with text measured by Qt, into a picture
// whose bounds are the surface's bounds in himetric.
platform::gfx::Picture CTarget::recordedDrawing(const TargetDrawSurface& surface)
{
    const platform::gfx::TextMeasureQt measure;
    platform::gfx::PictureRecorder recorder(kScreen, &measure);
    recorder.setClipRect(surface.viewport());
    TargetPainter(recorder, surface, m_state, overlay()).paintAll(m_userMode);
    return recorder.finish(platform::gfx::himetricFromPixels(surface.bounds(), kScreen));
}

// Needs the widget, which GetImage has ensured by rejecting an empty client rectangle.
void CTarget::paintImage(QImage& image, const TargetDrawSurface& surface)
{
    platform::gfx::DrawContextQt context(image);
    // The window's own drawing fills the same outlines at the same size.
    m_widget->coverageCache().beginPass();
    context.setCoverageCache(&m_widget->coverageCache());
    TargetPainter(context, surface, m_state, overlay()).paintAll(m_userMode);
}

// Colour intervals.

HRESULT CTarget::ResetIntervals()
{
    // Intervals restart from the trace colour and the after-shot colour; put_TraceColor and
    // put_TraceAfterShotColor recolour entries 0 and 1 to match. Neither interval call repaints;
    // the change shows at the next paint.
    auto guard = lock();
    m_state.intervals.reset(m_state.traceColor, m_state.traceAfterShotColor);
    return S_OK;
}

HRESULT CTarget::AddTraceInterval(float secStart, float secEnd, OLE_COLOR color)
{
    auto guard = lock();
    m_state.intervals.add(secStart, secEnd, color);
    return S_OK;
}

// Replay.

HRESULT CTarget::get_ReplaySpeed(LONG* pVal)
{
    // Replay state is owned by the replay binding; these calls return its results as they are.
    auto guard = lock();
    return copyProperty(m_replay->replay().speed(), pVal);
}

HRESULT CTarget::put_ReplaySpeed(LONG newVal)
{
    auto guard = lock();
    return m_replay->replay().setSpeed(newVal);
}

HRESULT CTarget::get_ReplayPosition(float* pVal)
{
    auto guard = lock();
    return m_replay->replay().positionSeconds(pVal);
}

HRESULT CTarget::put_ReplayPosition(float newVal)
{
    auto guard = lock();
    return m_replay->replay().setPositionSeconds(newVal);
}

HRESULT CTarget::get_ReplayAiming(IAiming** pVal)
{
    auto guard = lock();
    return m_replay->replay().aiming(pVal);
}

HRESULT CTarget::put_ReplayAiming(IAiming* newVal)
{
    auto guard = lock();
    return m_replay->replay().setAiming(newVal);
}

HRESULT CTarget::get_ReplayShot(IShot** pVal)
{
    auto guard = lock();
    return m_replay->replay().shot(pVal);
}

HRESULT CTarget::put_ReplayShot(IShot* newVal)
{
    auto guard = lock();
    return m_replay->replay().setShot(newVal);
}

HRESULT CTarget::get_ReplayPaused(VARIANT_BOOL* pVal)
{
    auto guard = lock();
    return copyFlag(m_replay->replay().isPaused(), pVal);
}

HRESULT CTarget::put_ReplayPaused(VARIANT_BOOL newVal)
{
    auto guard = lock();
    m_replay->replay().setPaused(newVal == VARIANT_TRUE);
    return S_OK;
}

// Labels.

HRESULT CTarget::get_Label(LONG nPosition, BSTR* pVal)
{
    // Positions other than 1 or 2 give E_INVALIDARG, with *pVal null.
    if (!pVal) {
        return E_POINTER;
    }
    *pVal = nullptr;
    if (!isLabelPosition(nPosition)) {
        return E_INVALIDARG;
    }
    auto guard = lock();
    return m_state.labels[static_cast<std::size_t>(nPosition) - 1].copyTo(pVal);
}

HRESULT CTarget::put_Label(LONG nPosition, BSTR newVal)
{
    if (!isLabelPosition(nPosition)) {
        return E_INVALIDARG;
    }
    auto guard = lock();
    Bstr& label = m_state.labels[static_cast<std::size_t>(nPosition) - 1];
    Bstr text = Bstr::copyOf(newVal);
    const bool changed = label.view() != text.view(); // A null and an empty label look the same.
    label = std::move(text);
    if (changed) {
        refresh();
    }
    return S_OK;
}

HRESULT CTarget::get_ReplayLabel(BSTR* pVal)
{
    return getProperty(m_state.replayLabel, pVal);
}

HRESULT CTarget::put_ReplayLabel(BSTR newVal)
{
    // Repaints only when the running caption can change: the replay not paused, the old or new
    // label non-empty, the replay mark shown and the caption shown. Going from empty to empty
    // draws nothing.
    auto guard = lock();
    Bstr text = Bstr::copyOf(newVal);
    const bool shown = !m_replay->replay().isPaused() && (!m_state.replayLabel.view().empty() || !text.view().empty());
    m_state.replayLabel = std::move(text);
    if (shown && m_state.displayReplayMark && m_replay->replay().isCaptionShown()) {
        refresh();
    }
    return S_OK;
}

HRESULT CTarget::get_ReplayPausedLabel(BSTR* pVal)
{
    return getProperty(m_state.replayPausedLabel, pVal);
}

HRESULT CTarget::put_ReplayPausedLabel(BSTR newVal)
{
    // The paused caption follows the same rule as put_ReplayLabel, but only while the replay is
    // paused.
    auto guard = lock();
    Bstr text = Bstr::copyOf(newVal);
    const bool shown =
        m_replay->replay().isPaused() && (!m_state.replayPausedLabel.view().empty() || !text.view().empty());
    m_state.replayPausedLabel = std::move(text);
    if (shown && m_state.displayReplayMark && m_replay->replay().isCaptionShown()) {
        refresh();
    }
    return S_OK;
}

HRESULT CTarget::get_ShadeLabel(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.shadeLabel, pVal);
}

HRESULT CTarget::put_ShadeLabel(VARIANT_BOOL newVal)
{
    // Shading changes the picture only when a label has text, so a change with both labels empty
    // draws nothing.
    auto guard = lock();
    const bool anyLabel = m_state.labels[0].length() > 0 || m_state.labels[1].length() > 0;
    if (storeProperty(m_state.shadeLabel, fromVariantBool(newVal), Notify::OnChange) && anyLabel) {
        refresh();
    }
    return S_OK;
}

// Plain display properties.

HRESULT CTarget::get_Match(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.match, pVal);
}

HRESULT CTarget::put_Match(VARIANT_BOOL newVal)
{
    return putProperty(m_state.match, fromVariantBool(newVal), Notify::OnChange, repaint());
}

HRESULT CTarget::get_TraceHeadingLength(float* pVal)
{
    return getProperty(m_state.traceHeadingLength, pVal);
}

HRESULT CTarget::put_TraceHeadingLength(float newVal)
{
    // The check holds for zero or more; a negative length or NaN fails it.
    return putChecked(m_state.traceHeadingLength, newVal, newVal >= 0.0f);
}

HRESULT CTarget::get_DisplayBreach(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.displayBreach, pVal);
}

HRESULT CTarget::put_DisplayBreach(VARIANT_BOOL newVal)
{
    return putProperty(m_state.displayBreach, fromVariantBool(newVal), Notify::OnChange, repaint());
}

HRESULT CTarget::get_DisplayTrace(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.displayTrace, pVal);
}

HRESULT CTarget::put_DisplayTrace(VARIANT_BOOL newVal)
{
    // Traces change what auto zoom fits, so the view is refitted before the repaint.
    auto guard = lock();
    if (storeProperty(m_state.displayTrace, fromVariantBool(newVal), Notify::OnChange)) {
        if (m_state.autoZoom) {
            zoomToFit(false);
        }
        refresh();
    }
    return S_OK;
}

HRESULT CTarget::get_DisplayReplayMark(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.displayReplayMark, pVal);
}

HRESULT CTarget::put_DisplayReplayMark(VARIANT_BOOL newVal)
{
    return putProperty(m_state.displayReplayMark, fromVariantBool(newVal), Notify::OnChange, repaint());
}

HRESULT CTarget::get_Selectable(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.selectable, pVal);
}

HRESULT CTarget::put_Selectable(VARIANT_BOOL newVal)
{
    return putProperty(m_state.selectable, fromVariantBool(newVal)); // Nothing shown depends on it.
}

HRESULT CTarget::get_Dragable(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.dragable, pVal);
}

HRESULT CTarget::put_Dragable(VARIANT_BOOL newVal)
{
    // Switching dragging off ends any shot drag under way and lets the dragged shot go.
    auto guard = lock();
    if (storeProperty(m_state.dragable, fromVariantBool(newVal), Notify::OnChange) && !m_state.dragable) {
        m_mouse->mouse().abortShotDrag();
        m_mouse->mouse().releaseDragShot();
        refresh();
    }
    return S_OK;
}

HRESULT CTarget::get_EnableUpdate(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.enableUpdate, pVal);
}

HRESULT CTarget::put_EnableUpdate(VARIANT_BOOL newVal)
{
    // Switching updates back on draws once if a refresh was asked for while they were off.
    auto guard = lock();
    if (storeProperty(m_state.enableUpdate, fromVariantBool(newVal), Notify::OnChange) && m_state.enableUpdate &&
        m_state.updatePending) {
        m_state.updatePending = false;
        refresh();
    }
    return S_OK;
}

HRESULT CTarget::get_DefaultBackground(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.defaultBackground, pVal);
}

HRESULT CTarget::put_DefaultBackground(VARIANT_BOOL newVal)
{
    return putProperty(m_state.defaultBackground, fromVariantBool(newVal), Notify::OnChange, repaint());
}

HRESULT CTarget::get_DisplayScoreRings(VARIANT_BOOL* pVal)
{
    return getFlag(m_state.displayScoreRings, pVal);
}

HRESULT CTarget::put_DisplayScoreRings(VARIANT_BOOL newVal)
{
    return putProperty(m_state.displayScoreRings, fromVariantBool(newVal), Notify::OnChange, repaint());
}

HRESULT CTarget::get_TraceThickness(float* pVal)
{
    return getProperty(m_state.traceThickness, pVal);
}

HRESULT CTarget::put_TraceThickness(float newVal)
{
    return putProperty(m_state.traceThickness, newVal, Notify::OnChange, repaint());
}

HRESULT CTarget::get_ReplayMarkColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.replayMarkColor, pVal);
}

HRESULT CTarget::put_ReplayMarkColor(OLE_COLOR newVal)
{
    return putProperty(m_state.replayMarkColor, newVal, Notify::Always, repaint());
}

HRESULT CTarget::get_SightingMarkColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.sightingMarkColor, pVal);
}

HRESULT CTarget::put_SightingMarkColor(OLE_COLOR newVal)
{
    return putProperty(m_state.sightingMarkColor, newVal, Notify::Always, repaint());
}

HRESULT CTarget::get_LabelColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.labelColor, pVal);
}

HRESULT CTarget::put_LabelColor(OLE_COLOR newVal)
{
    return putProperty(m_state.labelColor, newVal, Notify::Always, repaint());
}

HRESULT CTarget::get_BackColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.backColor, pVal);
}

HRESULT CTarget::put_BackColor(OLE_COLOR newVal)
{
    return putProperty(m_state.backColor, newVal, Notify::Always, repaint());
}

HRESULT CTarget::get_TraceAfterShotColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.traceAfterShotColor, pVal);
}

HRESULT CTarget::put_TraceAfterShotColor(OLE_COLOR newVal)
{
    // Entry 1 of the intervals follows the after-shot colour.
    return putProperty(m_state.traceAfterShotColor, newVal, Notify::Always,
                       [=, this] { m_state.intervals.recolor(1, newVal); });
}

HRESULT CTarget::get_TraceColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.traceColor, pVal);
}

HRESULT CTarget::put_TraceColor(OLE_COLOR newVal)
{
    // Entry 0 of the intervals follows the trace colour.
    return putProperty(m_state.traceColor, newVal, Notify::Always, [=, this] { m_state.intervals.recolor(0, newVal); });
}

HRESULT CTarget::get_TraceHeadingColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.traceHeadingColor, pVal);
}

HRESULT CTarget::put_TraceHeadingColor(OLE_COLOR newVal)
{
    return putProperty(m_state.traceHeadingColor, newVal);
}

HRESULT CTarget::get_BreachColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.breachColor, pVal);
}

HRESULT CTarget::put_BreachColor(OLE_COLOR newVal)
{
    return putProperty(m_state.breachColor, newVal);
}

HRESULT CTarget::get_SelectedBreachColor(OLE_COLOR* pVal)
{
    return getProperty(m_state.selectedBreachColor, pVal);
}

HRESULT CTarget::put_SelectedBreachColor(OLE_COLOR newVal)
{
    return putProperty(m_state.selectedBreachColor, newVal);
}

// Late binding.

HRESULT CTarget::Invoke(DISPID dispIdMember, REFIID /*riid*/, LCID /*lcid*/, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* /*exceptionInfo*/, UINT* /*argumentError*/)
{
    // Dispatches property gets and puts through the property table; a call that is neither, or a
    // member with no put, gives DISP_E_MEMBERNOTFOUND. The position defaults to 1 and is converted
    // to a 32-bit integer, so a string "2" selects position 2; one that cannot convert gives
    // DISP_E_TYPEMISMATCH.
    const PropertyEntry* entry = findProperty(dispIdMember);
    if (!entry) {
        return DISP_E_MEMBERNOTFOUND;
    }
    const UINT count = params ? params->cArgs : 0;
    // A put is checked first, so flags with both the put and the get bit act as a put.
    if (flags & DISPATCH_PROPERTYPUT) {
        if (!entry->put) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (count < 1) {
            return DISP_E_PARAMNOTFOUND;
        }
        // Arguments come last first: the new value, then the optional position.
        LONG index = 1;
        if (count >= 2) {
            platform::com::Variant position = platform::com::Variant::copyOf(params->rgvarg[1]);
            if (FAILED(position.changeType(VT_I4))) {
                return DISP_E_TYPEMISMATCH;
            }
            index = position.get().lVal;
        }
        return entry->put(*this, index, params->rgvarg[0]);
    }
    if (flags & DISPATCH_PROPERTYGET) {
        LONG index = 1;
        // For a get the position is the only argument, at rgvarg[0].
        if (count >= 1) {
            platform::com::Variant position = platform::com::Variant::copyOf(params->rgvarg[0]);
            if (FAILED(position.changeType(VT_I4))) {
                return DISP_E_TYPEMISMATCH;
            }
            index = position.get().lVal;
        }
        platform::com::Variant value;
        RETURN_IF_FAILED(entry->get(*this, index, value.put()));
        return value.copyTo(result);
    }
    return DISP_E_MEMBERNOTFOUND;
}

// Connection points and the host.

HRESULT CTarget::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    if (!point) {
        return E_POINTER;
    }
    *point = nullptr;
    // Only the target event interface has a connection point.
    if (riid != DIID__ITargetEvents) {
        return CONNECT_E_NOCONNECTION;
    }
    return m_eventPoint.copyTo(point);
}

HRESULT CTarget::GetWidget(QWidget** widget)
{
    if (!widget) {
        return E_POINTER;
    }
    // Once the widget is gone, *widget is set null and E_UNEXPECTED is returned.
    auto guard = lock();
    *widget = m_widget.data();
    return m_widget ? S_OK : E_UNEXPECTED;
}

HRESULT CTarget::put_UserMode(VARIANT_BOOL userMode)
{
    // User mode is passed to each full paint and to GetImage's drawings.
    return putProperty(m_userMode, fromVariantBool(userMode), Notify::OnChange, repaint());
}

} // namespace talvoboard
