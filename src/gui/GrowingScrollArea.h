// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollArea>

namespace garrison::gui {

// A scroll area that asks for the room its contents want, so a window opens
// showing them whole, yet lets the window shrink below that on a short
// screen: the contents then scroll up and down (never sideways).
class GrowingScrollArea final : public QScrollArea {
public:
    // The contents keep at least this many pixels of height in view.
    explicit GrowingScrollArea(int leastHeight, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_leastHeight;
};

} // namespace garrison::gui
