#include "app/session/CommandBoxSplitter.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/session/Colors.h"

namespace kestrune {

CommandBoxSplitter::CommandBoxSplitter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ResizeBarUD"));
    setCursor(Qt::SizeVerCursor);
}

void CommandBoxSplitter::SetBackColor(std::uint32_t color) {
    m_backColor = color;
    update();
}

QPoint CommandBoxSplitter::inParent(const QMouseEvent* event) const {
    return pos() + event->position().toPoint();
}

void CommandBoxSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) {
        m_dragging = true;
        const QPoint p = inParent(event);
        emit ResizeStart(p.x(), p.y());
    }
}

void CommandBoxSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        const QPoint p = inParent(event);
        emit ResizeMove(p.x(), p.y());
    }
}

void CommandBoxSplitter::mouseReleaseEvent(QMouseEvent* event) {
    // Any button ends the drag; only the left one applies it.
    if (m_dragging) {
        m_dragging = false;
        const QPoint p = inParent(event);
        emit ResizeEnd(event->button() == Qt::LeftButton, p.x(), p.y());
    }
}

void CommandBoxSplitter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colorOf(m_backColor));
}

}  // namespace kestrune
