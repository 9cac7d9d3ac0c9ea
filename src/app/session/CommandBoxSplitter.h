#pragma once

#include <QWidget>

#include <cstdint>

namespace kestrune {

// The thin bar between the terminal and the command box that the user drags to change the
// command box's height. It only reports the drag; the session window decides the layout.
// Positions are in the parent window's coordinates.
class CommandBoxSplitter : public QWidget {
    Q_OBJECT

public:
    static constexpr std::uint32_t kDefaultBackColor = 16576;  // 0x00BBGGRR: red 192, green 64

    explicit CommandBoxSplitter(QWidget* parent = nullptr);

    std::uint32_t BackColor() const { return m_backColor; }
    void SetBackColor(std::uint32_t color);
    bool dragging() const { return m_dragging; }

signals:
    void ResizeStart(int x, int y);
    void ResizeMove(int x, int y);
    void ResizeEnd(bool apply, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint inParent(const QMouseEvent* event) const;

    std::uint32_t m_backColor = kDefaultBackColor;
    bool m_dragging = false;
};

}  // namespace kestrune
