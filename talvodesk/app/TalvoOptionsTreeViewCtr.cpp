/*
 * Shows an options tree as a QTreeWidget in which each item carries a row widget built from the
 * model's segments. A row holds literal texts, a check or group picture, and values drawn as
 * labels, or as edit and colour editors on the selected editable item. A change of selection,
 * check state or intervals commits the open editors, closes them and schedules a rebuild, which
 * recreates all items and rows from the model after the current event returns. Labels pass clicks
 * through, so the mouse and key handlers hit-test them by geometry and turn them into toggles,
 * selections, interval moves or editor focus. m_editors holds the open editors in field order, and
 * commit, cancel, focus and the key filter all walk it.
 */
#include "talvodesk/app/TalvoOptionsTreeViewCtr.h"

#include "talvodesk/app/ChildEdit.h"
#include "talvodesk/app/internal/DialogParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <memory>
#include <variant>

namespace talvodesk {

namespace {

// Each tree item stores its model ItemId under this role; idAt and onCurrentItemChanged read it
// back.
constexpr int kIdRole = Qt::UserRole;
/// Set on the label of an item's check image.
constexpr const char* kCheckProperty = "talvoCheck";
/// Set on a value's label: the index of its field.
constexpr const char* kFieldProperty = "talvoField";
// Side in pixels of each check and group picture.
constexpr int kImageSize = 16;
/// Blank widths of a colour button.
constexpr int kColourBlanks = 13;
/// Blank widths an edit covers at least.
constexpr int kEditBlanks = 5;
/// A line edit's margins either side of its text, and the cursor.
constexpr int kEditTextMargins = 2 * 2 + 1;

// Reinterprets the UTF-16 code units as QChar without conversion; both are 16-bit units.
QString toQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

/// Check box off 1, on 2; radio off 5, on 6; each plus 2 when disabled.
QPixmap checkPixmap(int image, const QWidget* widget)
{
    // Worked case: image 7 is a radio (at least 5), so state is 3; 3 is odd, so Off, and above 2,
    // so not enabled: a disabled, unchecked radio.
    const bool radio = image >= 5;
    const int state = radio ? image - 4 : image;
    QStyleOptionButton option;
    option.initFrom(widget);
    option.rect = QRect(0, 0, kImageSize, kImageSize);
    option.state = (state % 2 == 0 ? QStyle::State_On : QStyle::State_Off) |
                   (state <= 2 ? QStyle::State_Enabled : QStyle::State_None);
    // Painted on a transparent pixmap so the label shows only the indicator.
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    widget->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option,
                                   &painter, widget);
    return pixmap;
}

/// The platform's nearest picture for an image of the tree's list; colour items show their swatch instead.
QPixmap groupPixmap(int image, const QWidget* widget)
{
    // Images not listed below keep this pixmap.
    QStyle::StandardPixmap standard = QStyle::SP_FileDialogInfoView;
    switch (image) {
    case 9:
        standard = QStyle::SP_FileDialogDetailedView;
        break;
    case 10:
        standard = QStyle::SP_FileDialogListView;
        break;
    case 12:
        standard = QStyle::SP_DialogApplyButton;
        break;
    case 13:
        standard = QStyle::SP_MediaPlay;
        break;
    case 14:
        standard = QStyle::SP_FileDialogNewFolder;
        break;
    case 17:
        standard = QStyle::SP_FileDialogContentsView;
        break;
    default:
        break;
    }
    return widget->style()->standardIcon(standard, nullptr, widget).pixmap(kImageSize, kImageSize);
}

/// How the field writes `value`, one of its limits.
QString limitText(const OptionField& field, double value)
{
    // The copy points its binding at locals that hold the limit in the field's own type, so
    // valueText writes it as the field would; those pointers are valid only within this call.
    OptionField limit = field;
    std::uint32_t whole = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
    auto decimal = static_cast<float>(value);
    if (std::holds_alternative<float*>(field.binding.value)) {
        limit.binding.value = &decimal;
    } else {
        limit.binding.value = &whole;
    }
    return toQString(OptionsTree::valueText(limit));
}

} // namespace

CTalvoOptionsTreeViewCtr::CTalvoOptionsTreeViewCtr(TalvoOptionsTree& model, ColourChooser chooser, QWidget* parent)
    : QTreeWidget(parent), m_model(model), m_chooser(std::move(chooser))
{
    setObjectName(QStringLiteral("1087"));
    setHeaderHidden(true);
    setColumnCount(1);
    // The single column follows its rows' contents rather than the viewport, so wide rows keep
    // their width.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true); // The cursor over a value says it can be edited.
    // After a rebuild that opened editors for a clicked value, this single 10 ms shot moves focus
    // to that editor and then forgets the pending field.
    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(10);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] {
        if (m_pendingField) {
            focusEditor(*m_pendingField);
        }
        m_pendingField.reset();
    });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { onCurrentItemChanged(current); });
    // The first build is immediate; m_widestRow is measured only here, so later rebuilds leave the
    // minimum width unchanged.
    rebuild();
    m_widestRow = widestRow();
    if (topLevelItemCount() > 0) {
        scrollToItem(topLevelItem(0), QAbstractItemView::PositionAtTop);
    }
}

QSize CTalvoOptionsTreeViewCtr::minimumSizeHint() const
{
    QSize hint = QTreeWidget::minimumSizeHint();
    // Adds the frame on both sides and room for a vertical scroll bar; e.g. a 300-pixel row, a
    // frame of 1 and an extent of 16 give at least 318.
    hint.setWidth(std::max(hint.width(), m_widestRow + 2 * frameWidth() +
                                             style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)));
    return hint;
}

int CTalvoOptionsTreeViewCtr::widestRow()
{
    int widest = 0;
    for (const auto& [id, item] : m_items) {
        // Depth in indents is one per ancestor, plus one when the root is decorated; e.g. a child
        // of a top-level item is level 2, so with 20-pixel indentation its row starts at 40.
        int level = rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
            ++level;
        }
        int width = item->sizeHint(0).width();
        const auto& segments = m_model.tree().segments(id);
        if (std::any_of(segments.begin(), segments.end(),
                        [](const OptionSegment& segment) { return std::holds_alternative<OptionField>(segment); })) {
            // Measured only: these editors never open, so the open ones are left as they were.
            const std::size_t open = m_editors.size();
            // makeRow appends the measured editors to m_editors; they are erased again, and the
            // unique_ptr deletes the row together with the editors laid out in it.
            const std::unique_ptr<QWidget> edited(makeRow(id, true));
            m_editors.erase(m_editors.begin() + static_cast<std::ptrdiff_t>(open), m_editors.end());
            width = std::max(width, edited->sizeHint().width());
        }
        widest = std::max(widest, level * indentation() + width);
    }
    return widest;
}

void CTalvoOptionsTreeViewCtr::commitEditors()
{
    // Only edits are stored here; a colour button writes its field as soon as a colour is chosen.
    for (const Editor& editor : m_editors) {
        if (const auto* edit = qobject_cast<CChildEdit*>(editor.widget)) {
            OptionsTree::storeText(*editor.field, edit->text().toStdU16String());
        }
    }
}

std::vector<QWidget*> CTalvoOptionsTreeViewCtr::editors() const
{
    std::vector<QWidget*> widgets;
    for (const Editor& editor : m_editors) {
        widgets.push_back(editor.widget);
    }
    return widgets;
}

QTreeWidgetItem* CTalvoOptionsTreeViewCtr::itemOf(OptionsTree::ItemId id) const
{
    const auto found = m_items.find(id);
    // Null for an id that the current items do not contain, e.g. one the model has removed.
    return found == m_items.end() ? nullptr : found->second;
}

void CTalvoOptionsTreeViewCtr::flush()
{
    // A no-op when rebuild has already run since the request, e.g. after mouseReleaseEvent flushed
    // it directly.
    if (m_rebuildPending) {
        rebuild();
    }
}

void CTalvoOptionsTreeViewCtr::scheduleRebuild()
{
    // Later, so no widget is deleted inside its own event or a handler of the view's.
    if (!m_rebuildPending) {
        // Requests are coalesced: the flag stays set until rebuild clears it, so many changes in
        // one event cost one rebuild.
        m_rebuildPending = true;
        QMetaObject::invokeMethod(this, &CTalvoOptionsTreeViewCtr::flush, Qt::QueuedConnection);
    }
}

void CTalvoOptionsTreeViewCtr::rebuild()
{
    m_rebuildPending = false;
    // Editors are disabled before their rows go, so they cannot write to fields the model may have
    // dropped.
    closeEditors();
    const QWidget* focus = QApplication::focusWidget();
    // Focus inside a row widget counts too, since those widgets are replaced and focus is handed
    // back to the view at the end.
    const bool hadFocus = focus == this || isAncestorOf(focus);
    const int scroll = verticalScrollBar()->value();
    const auto selected = m_model.selected();
    {
        // Blocked so that clear and setCurrentItem do not fire currentItemChanged, which would
        // reselect in the model and schedule another rebuild.
        const QSignalBlocker blocker(this);
        clear();
        m_items.clear();
        addChildren(invisibleRootItem(), OptionsTree::kRoot);
        expandAll();
        // A selected id missing from the new items leaves no current item.
        setCurrentItem(selected ? itemOf(*selected) : nullptr);
    }
    for (const auto& [id, item] : m_items) {
        // Only the selected item whose values are editable gets editors; the size hint is copied
        // to the item so that the row takes the widget's height.
        QWidget* row = makeRow(id, id == selected && m_model.tree().areValuesEditable(id));
        item->setSizeHint(0, row->sizeHint());
        setItemWidget(item, 0, row);
    }
    verticalScrollBar()->setValue(scroll);
    // A click on a value left a pending field, so focus waits for the timer instead of returning
    // to the view.
    if (m_pendingField && !m_editors.empty()) {
        m_focusTimer.start();
        return;
    }
    m_pendingField.reset();
    if (hadFocus) {
        setFocus();
    }
}

void CTalvoOptionsTreeViewCtr::addChildren(QTreeWidgetItem* parent, OptionsTree::ItemId id)
{
    // Depth first, so m_items gets every descendant; emplace keeps the first item for a repeated
    // id.
    for (const OptionsTree::ItemId child : m_model.tree().children(id)) {
        auto* item = new QTreeWidgetItem(parent);
        item->setData(0, kIdRole, child);
        m_items.emplace(child, item);
        addChildren(item, child);
    }
}

QWidget* CTalvoOptionsTreeViewCtr::makeRow(OptionsTree::ItemId id, bool withEditors)
{
    const OptionsTree& tree = m_model.tree();
    // Widgets added to the layout become children of this row, which the caller places or deletes.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 4, 1);
    layout->setSpacing(0);
    // A check image wins over the group picture; neither is shown when the check image is 0 and
    // the image is negative.
    if (const int check = tree.checkImage(id); check != 0 || tree.image(id) >= 0) {
        auto* picture = new QLabel(row);
        picture->setPixmap(check != 0 ? checkPixmap(check, this) : groupPixmap(tree.image(id), this));
        if (check != 0) {
            // Only check pictures carry this property, so labelAt can tell a click on the check
            // from a click on a group picture.
            picture->setProperty(kCheckProperty, check);
        }
        layout->addWidget(picture);
        layout->addSpacing(3);
    }
    // An unchecked checkable item counts as off and draws its colour swatches in the button
    // colour.
    const bool itemOn = tree.checkKind(id) == CheckKind::None || tree.isChecked(id);
    // Counts fields only, not literal texts, so it matches the editor's position in m_editors once
    // closeEditors has emptied that list.
    int index = 0;
    for (const OptionSegment& segment : tree.segments(id)) {
        if (const auto* literal = std::get_if<std::u16string>(&segment)) {
            layout->addWidget(new QLabel(toQString(*literal), row));
            continue;
        }
        const auto& field = std::get<OptionField>(segment);
        QWidget* value = withEditors ? makeEditor(field, index) : makeValue(field, itemOn && tree.isEnabled(id));
        value->setProperty(kFieldProperty, index++);
        layout->addWidget(value);
    }
    layout->addStretch();
    // Clicks on texts and pictures go to the view, which hit-tests them.
    for (QLabel* label : row->findChildren<QLabel*>()) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!tree.isEnabled(id)) {
        QPalette palette = row->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
        // Only the text colour is taken from the disabled group, so texts look grey while the row
        // still takes clicks.
        row->setPalette(palette);
    }
    return row;
}

QWidget* CTalvoOptionsTreeViewCtr::makeValue(const OptionField& field, bool itemOn)
{
    auto* label = new QLabel;
    // Non-colour values are underlined text, matching the pointing cursor that mouseMoveEvent
    // shows over them.
    if (field.binding.type != FieldType::Colour) {
        label->setText(toQString(OptionsTree::valueText(field)));
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        return label;
    }
    // The swatch is twice as wide as it is high: with a 16-pixel font height it is 24 by 12.
    const int height = fontMetrics().height() - 4;
    label->setFixedSize(2 * height, height);
    const QColor fill = itemOn ? toQColor(OptionsTree::colour(field)) : palette().color(QPalette::Button);
    label->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid %2")
                             .arg(fill.name(), palette().color(QPalette::WindowText).name()));
    return label;
}

QWidget* CTalvoOptionsTreeViewCtr::makeEditor(const OptionField& field, int index)
{
    // Widths are counted in blanks of the view's font, so they scale with that font.
    const int blank = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    QWidget* widget = nullptr;
    if (field.binding.type == FieldType::Colour) {
        auto* button = new CChildColorPickerButton(OptionsTree::colour(field), m_chooser, nullptr);
        button->setFixedWidth(kColourBlanks * blank + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // The field is captured by reference; closeEditors blocks the button's signals before the
        // model may remove that field.
        connect(button, &CChildColorPickerButton::colourChosen, this, [&field, button](COLORREF colour) {
            OptionsTree::setColour(field, colour);
            button->setColour(OptionsTree::colour(field));
        });
        // Moves to the neighbouring editor in the given direction and ignores moves past either
        // end.
        connect(button, &CChildColorPickerButton::neighbourWanted, this, [this, index](int direction) {
            if (index + direction >= 0 && index + direction < static_cast<int>(m_editors.size())) {
                focusEditor(index + direction);
            }
        });
        widget = button;
    } else {
        auto* edit = new CChildEdit(field.binding.type == FieldType::Unsigned, nullptr);
        const QString text = toQString(OptionsTree::valueText(field));
        edit->setValueText(text);
        // Wide enough for any value within the field's limits, as the style frames a spin box.
        int textWidth = kEditBlanks * blank;
        // Worked case: a 4-pixel blank gives 20; limits written as 0 and 100, at 7 and 21 pixels,
        // raise it to 21; the current text can only raise it further, and the margins add 5,
        // giving 26.
        for (const double value : {field.binding.minimum, field.binding.maximum}) {
            textWidth = std::max(textWidth, fontMetrics().horizontalAdvance(limitText(field, value)));
        }
        textWidth = std::max(textWidth, fontMetrics().horizontalAdvance(text));
        textWidth += kEditTextMargins;
        QStyleOptionSpinBox option;
        option.initFrom(edit);
        option.buttonSymbols = edit->buttonSymbols();
        option.subControls =
            QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        const QSize content(textWidth, fontMetrics().height());
        // The larger of the style's spin box size for that text, and the text plus scroll-bar-wide
        // buttons and the frame on both sides.
        edit->setMinimumWidth(std::max(style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, edit).width(),
                                       textWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                           2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2)));
        // Every keystroke is stored at once, so commitEditors only repeats the last one.
        connect(edit, &CChildEdit::textEdited, this,
                [&field](const QString& typed) { OptionsTree::storeText(field, typed.toStdU16String()); });
        connect(edit, &CChildEdit::stepRequested, this, [&field, edit](int delta) {
            // The text is refreshed only when spin reports a change.
            if (OptionsTree::spin(field, delta)) {
                edit->setValueText(toQString(OptionsTree::valueText(field)));
            }
        });
        widget = edit;
    }
    // Lets eventFilter handle Escape, Enter, Tab and the arrow keys for this editor.
    widget->installEventFilter(this);
    // Snapshots the bound value in its own type for cancelEdit.
    const auto original =
        std::visit([](auto* value) { return std::variant<std::uint32_t, float>(*value); }, field.binding.value);
    m_editors.push_back({widget, &field, original});
    return widget;
}

void CTalvoOptionsTreeViewCtr::closeEditors()
{
    // The widgets go with their row; until then they must not reach a field the model may have removed.
    for (const Editor& editor : m_editors) {
        // Widgets are not deleted here; removing the filter and blocking signals stops both the
        // key handling and the connections that write fields.
        editor.widget->removeEventFilter(this);
        editor.widget->blockSignals(true);
        editor.widget->setEnabled(false);
    }
    m_editors.clear();
}

void CTalvoOptionsTreeViewCtr::cancelEdit()
{
    for (const Editor& editor : m_editors) {
        // The stored alternative matches the pointer's type, because both come from the same
        // binding in makeEditor.
        std::visit(
            [&editor](auto* value) { *value = std::get<std::remove_pointer_t<decltype(value)>>(editor.original); },
            editor.field->binding.value);
    }
    showStoredValues();
    // Focus leaves the editor for the view, which ends the edit.
    setFocus(Qt::OtherFocusReason);
}

void CTalvoOptionsTreeViewCtr::showStoredValues()
{
    for (const Editor& editor : m_editors) {
        if (auto* edit = qobject_cast<CChildEdit*>(editor.widget)) {
            edit->setValueText(toQString(OptionsTree::valueText(*editor.field)));
        } else if (auto* button = qobject_cast<CChildColorPickerButton*>(editor.widget)) {
            button->setColour(OptionsTree::colour(*editor.field));
        }
    }
}

void CTalvoOptionsTreeViewCtr::onCurrentItemChanged(QTreeWidgetItem* current)
{
    // Typed texts go to the item being left before its editors close.
    commitEditors();
    closeEditors();
    m_model.select(current != nullptr ? std::optional(current->data(0, kIdRole).toInt()) : std::nullopt);
    // Deferred because this runs inside the view's own signal, and rebuild deletes the items.
    scheduleRebuild();
}

void CTalvoOptionsTreeViewCtr::toggle(OptionsTree::ItemId id)
{
    // Commits before the toggle so typed text survives the rebuild; nothing is rebuilt when toggle
    // reports no change.
    commitEditors();
    if (m_model.tree().toggle(id)) {
        closeEditors();
        scheduleRebuild();
    }
}

void CTalvoOptionsTreeViewCtr::focusEditor(int index)
{
    // Stepping past either end hands focus back to the view; e.g. Tab from the last editor asks
    // for the index one past it.
    if (index < 0 || index >= static_cast<int>(m_editors.size())) {
        setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget* editor = m_editors[static_cast<std::size_t>(index)].widget;
    editor->setFocus(Qt::TabFocusReason);
    // The editor's rectangle in viewport coordinates; the scroll bar moves just enough to show it,
    // e.g. a right edge at 350 in a 300-wide viewport scrolls by 50.
    const QRect placed(editor->mapTo(viewport(), QPoint(0, 0)), editor->size());
    QScrollBar* bar = horizontalScrollBar();
    if (placed.right() > viewport()->width()) {
        bar->setValue(bar->value() + placed.right() - viewport()->width());
    } else if (placed.left() < 0) {
        bar->setValue(bar->value() + placed.left());
    }
}

std::optional<OptionsTree::ItemId> CTalvoOptionsTreeViewCtr::idAt(const QPoint& position) const
{
    const QTreeWidgetItem* item = itemAt(position);
    return item != nullptr ? std::optional(item->data(0, kIdRole).toInt()) : std::nullopt;
}

std::optional<int> CTalvoOptionsTreeViewCtr::labelAt(const QPoint& position, const char* property) const
{
    QTreeWidgetItem* item = itemAt(position);
    const QWidget* row = item != nullptr ? itemWidget(item, 0) : nullptr;
    if (row == nullptr) {
        return std::nullopt;
    }
    // The first label that has the property and contains the point wins.
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        const QVariant value = label->property(property);
        if (value.isValid() && QRect(label->mapTo(viewport(), QPoint(0, 0)), label->size()).contains(position)) {
            return value.toInt();
        }
    }
    return std::nullopt;
}

void CTalvoOptionsTreeViewCtr::keyPressEvent(QKeyEvent* event)
{
    const auto selected = m_model.selected();
    switch (event->key()) {
    // Space and Delete are consumed even when nothing applies, so the base view never sees them.
    case Qt::Key_Space:
        if (selected) {
            toggle(*selected);
        }
        return;
    case Qt::Key_Delete:
        if (selected && m_model.isInterval(*selected)) {
            commitEditors();
            closeEditors();
            m_model.deleteInterval(*selected);
            scheduleRebuild();
        }
        return;
    case Qt::Key_Right:
        // Right enters the first editor when the selected item has any; otherwise the base view
        // handles it.
        if (!m_editors.empty()) {
            focusEditor(0);
            return;
        }
        break;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

void CTalvoOptionsTreeViewCtr::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const auto id = idAt(position);
    // A left click on a check picture toggles and skips the base handler, so the selection stays
    // as it was.
    if (id && event->button() == Qt::LeftButton && labelAt(position, kCheckProperty)) {
        toggle(*id);
        return;
    }
    // An editable value under the click is remembered; if the press then changes the current item,
    // the rebuild starts the focus timer for that editor.
    m_pendingField = id && m_model.tree().areValuesEditable(*id) ? labelAt(position, kFieldProperty) : std::nullopt;
    // Only a draggable item can start a drag; the press position is where the drag distance is
    // measured from.
    m_dragged = id && m_model.canDrag(*id) ? id : std::nullopt;
    m_pressPosition = position;
    m_dragging = false;
    QTreeWidget::mousePressEvent(event);
}

void CTalvoOptionsTreeViewCtr::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_dragged && (event->buttons() & Qt::LeftButton) && !m_dragging &&
        (position - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // A drag leaves the selection empty, so the intervals hold still while one moves.
        m_dragging = true;
        viewport()->unsetCursor(); // The drag's own cursors show on the tree.
        commitEditors();
        closeEditors();
        // Clearing the selection means the rebuild opens no editors while the drag lasts.
        m_model.select(std::nullopt);
        scheduleRebuild();
    }
    // Outside a drag, the pointing hand marks an editable value under the cursor.
    if (!m_dragging) {
        const auto id = idAt(position);
        const bool overValue =
            id && m_model.tree().areValuesEditable(*id) && labelAt(position, kFieldProperty).has_value();
        viewport()->setCursor(overValue ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // During a drag the base handler is skipped; the cursor shows whether the row under it is
    // another draggable item.
    const auto target = idAt(position);
    setCursor(target && *target != *m_dragged && m_model.canDrag(*target) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void CTalvoOptionsTreeViewCtr::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        m_dragged.reset();
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    // Runs the rebuild that the drag scheduled now, so the hit-test below sees the current rows.
    flush();
    if (const auto target = idAt(event->position().toPoint())) {
        m_model.moveInterval(*m_dragged, *target);
    }
    unsetCursor();
    m_dragging = false;
    m_dragged.reset();
    scheduleRebuild();
}

void CTalvoOptionsTreeViewCtr::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const auto id = idAt(position);
    // Double clicks on a check picture or on a leaf toggle that item; others go to the base view,
    // which does not expand because expandsOnDoubleClick is off.
    if (id && (labelAt(position, kCheckProperty) || m_model.tree().children(*id).empty())) {
        toggle(*id);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

bool CTalvoOptionsTreeViewCtr::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in registered editors are handled here; other events, and keys in other
    // widgets, go to the base.
    if (event->type() != QEvent::KeyPress) {
        return QTreeWidget::eventFilter(watched, event);
    }
    const auto found = std::find_if(m_editors.begin(), m_editors.end(),
                                    [watched](const Editor& editor) { return editor.widget == watched; });
    if (found == m_editors.end()) {
        return QTreeWidget::eventFilter(watched, event);
    }
    const int index = static_cast<int>(found - m_editors.begin());
    const auto* edit = qobject_cast<const CChildEdit*>(found->widget);
    const int last = static_cast<int>(m_editors.size()) - 1;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Escape:
        // The edit ends here; the dialog stays open with the other changes.
        cancelEdit();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter commits this edit only; OK is the dialog's own button.
        commitEditors();
        showStoredValues();
        return true;
    // Tab and Backtab past either end reach the view through focusEditor's range check.
    case Qt::Key_Tab:
        focusEditor(index + 1);
        return true;
    case Qt::Key_Backtab:
        focusEditor(index - 1);
        return true;
    case Qt::Key_Right:
        // Arrows leave an edit only at its text's end or start, and only towards an existing
        // neighbour; otherwise the key reaches the edit, and colour buttons, which are not edits,
        // always get their arrows.
        if (edit != nullptr && edit->isCaretAtEnd() && index < last) {
            focusEditor(index + 1);
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (edit != nullptr && edit->isCaretAtStart() && index > 0) {
            focusEditor(index - 1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace talvodesk
