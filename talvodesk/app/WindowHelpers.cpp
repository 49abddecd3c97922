/*
 * Small Qt helpers for the program's windows: layout direction, geometry in the parent, handing an
 * outside object to a page host, the icon theme fallback, splitting a command line, and two icon
 * painters. Each icon is described once on a fixed unit grid and painted with QPainter, scaled to
 * each pixel size added to the QIcon.
 */
#include "talvodesk/app/WindowHelpers.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

namespace talvodesk {

void ApplyRTLLayout(QWidget* widget, bool rightToLeft, bool redraw)
{
    widget->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (redraw) {
        widget->update();
    }
}

bool GetWindowRectInParent(const QWidget* widget, QRect* rect)
{
    // A null widget or a null rectangle also gives false and leaves *rect unchanged.
    if (!widget || !rect || !widget->parentWidget()) {
        return false;
    }
    *rect = widget->geometry();
    return true;
}

HRESULT SetHostExternalDispatch(QWidget* host, IDispatch* dispatch)
{
    // The host must derive from ExternalDispatchHost; a null host casts to null and also gets
    // E_NOINTERFACE.
    auto* pageHost = dynamic_cast<ExternalDispatchHost*>(host);
    return pageHost ? pageHost->SetExternalDispatch(dispatch) : E_NOINTERFACE;
}

bool IsBrowserInstalled()
{
    return true;
}

void UseDesktopIconTheme()
{
    const QString hicolor = QStringLiteral("hicolor");
    // A fallback theme already set, other than hicolor, is kept.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == hicolor) {
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    }
}

std::pair<QString, QStringList> programAndArguments(const std::vector<std::string>& line)
{
    QStringList arguments;
    // The line must hold at least the program, since both begin() + 1 and front() assume a first
    // element.
    for (auto it = line.begin() + 1; it != line.end(); ++it) {
        arguments << QString::fromStdString(*it);
    }
    return {QString::fromStdString(line.front()), arguments};
}

QIcon ProgramWindowIcon()
{
    // The face of data/icons/talvodesk.svg on its 64-unit grid.
    const QColor paper(0xF6, 0xF3, 0xEA);
    const QColor ink(0x20, 0x20, 0x20);
    QIcon icon;
    for (const int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Coordinates stay on the 64-unit grid; at 16 pixels the scale is 0.25, so the outer
        // ring's radius of 30.5 becomes about 7.6 pixels.
        painter.scale(size / 64.0, size / 64.0);
        // An invalid colour means no fill or no outline.
        const auto ring = [&painter](double radius, const QColor& fill, const QColor& line, double width) {
            painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
            painter.setPen(line.isValid() ? QPen(line, width) : QPen(Qt::NoPen));
            painter.drawEllipse(QPointF(32, 32), radius, radius);
        };
        // Drawn from the outermost ring inwards, so each inner fill paints over the rings drawn
        // before it.
        ring(30.5, paper, ink, 1.5);
        ring(25, QColor(), ink, 1.2);
        ring(19.5, QColor(0x1B, 0x1B, 0x1B), QColor(), 0);
        ring(14, QColor(), paper, 1.2);
        ring(8.5, QColor(), paper, 1.2);
        ring(3, paper, QColor(), 0);
        painter.setBrush(QColor(0xD8, 0x34, 0x2A));
        painter.setPen(QPen(paper, 0.7));
        painter.drawEllipse(QPointF(37.5, 27), 2.6, 2.6);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon PracticeCommandIcon(cmd::Id id)
{
    // Each on a 16-unit grid: the outline of its shape and its colour.
    QPolygonF shape;
    QColor colour;
    switch (id) {
    case cmd::StartPractice:
        shape << QPointF(4, 2) << QPointF(13.5, 8) << QPointF(4, 14);
        colour = QColor(0x2E, 0x8B, 0x3A);
        break;
    case cmd::StopPractice:
        shape << QPointF(3, 3) << QPointF(13, 3) << QPointF(13, 13) << QPointF(3, 13);
        colour = QColor(0xC6, 0x28, 0x28);
        break;
    case cmd::Continue:
        shape << QPointF(1.5, 3) << QPointF(7, 8) << QPointF(7, 3) << QPointF(12.5, 8) << QPointF(12.5, 3)
              << QPointF(14.5, 3) << QPointF(14.5, 13) << QPointF(12.5, 13) << QPointF(12.5, 8) << QPointF(7, 13)
              << QPointF(7, 8) << QPointF(1.5, 13);
        colour = QColor(0x1F, 0x5F, 0xAD);
        break;
    default:
        return {};
    }
    // Other commands already returned a null icon, before any painting.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        painter.setBrush(colour);
        // The outline is a darker shade of the fill, with round caps and joins.
        painter.setPen(QPen(colour.darker(130), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolygon(shape);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace talvodesk
