#pragma once

#include <QFrame>

#include <functional>

#include "core/terminal/ScrollbackSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kestrune {

class TerminalView;

// The find bar over the output (Ctrl+F): a text or a regular expression, searched in the whole
// scrollback while output goes on arriving. Every match is highlighted; Enter goes to the next
// older match and Shift+Enter to the next newer one, scrolling the view there; the bar counts
// them. Escape closes it and takes the highlights away.
class FindBar : public QFrame {
    Q_OBJECT

public:
    // Sits at the top right of `view`, over its text.
    explicit FindBar(TerminalView& view);

    void open();
    void close();
    void next();
    void previous();

    QLineEdit* textBox() const { return m_text; }
    QCheckBox* regexBox() const { return m_regex; }
    QCheckBox* caseBox() const { return m_case; }
    QLabel* countLabel() const { return m_count; }
    const ScrollbackSearch& search() const { return m_search; }

    // After the bar closed: the focus goes back where the player types.
    std::function<void()> closed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requery();
    void follow();
    void showCurrent();
    void showCount();
    void place();

    TerminalView& m_view;
    ScrollbackSearch m_search;
    QLineEdit* m_text;
    QCheckBox* m_regex;
    QCheckBox* m_case;
    QLabel* m_count;
    QToolButton* m_close;
    QString m_error;
};

}  // namespace kestrune
