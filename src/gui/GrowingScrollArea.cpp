// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/GrowingScrollArea.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace garrison::gui {

GrowingScrollArea::GrowingScrollArea(int leastHeight, QWidget *parent) : QScrollArea(parent), m_leastHeight(leastHeight)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize GrowingScrollArea::sizeHint() const
{
    // QScrollArea caps its hint at a few dozen lines: the contents decide here.
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize GrowingScrollArea::minimumSizeHint() const
{
    if (!widget())
        return QScrollArea::minimumSizeHint();
    // As wide as the contents need beside a scroll bar; as short as allowed.
    const QSize least = widget()->minimumSizeHint();
    return {least.width() + verticalScrollBar()->sizeHint().width(), std::min(least.height(), m_leastHeight)};
}

bool GrowingScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // A scroll area does not pass its contents' new sizes on to its own
    // layout, which would go on with the sizes of untranslated texts.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace garrison::gui
