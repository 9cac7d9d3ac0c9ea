#pragma once

#include <QAccessibleWidget>

namespace kestrune {

class TerminalView;

// What a screen reader (AT-SPI on Linux) sees of the terminal view: a terminal whose text is
// the output, scrollback included (TerminalText), with the caret at its end and the mouse
// selection as its selection. The view raises the text events as output arrives.
class TerminalAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TerminalAccessible(TerminalView* view);

    // Registers the interface factory that gives every TerminalView this interface.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    TerminalView* view() const;
    int offsetOfViewCell(int viewRow, int column) const;
};

}  // namespace kestrune
