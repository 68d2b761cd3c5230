// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/SoundOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <vector>

namespace garrison::test {

// Remembers what would have played.
class RecordingSound final : public SoundOutput {
public:
    std::vector<int> played;
    void play(int id) override { played.push_back(id); }
};

// Runs act on the next modal window of that type that opens (a dialog
// started with exec()); other modal windows that open first are let be.
template <typename Window = QWidget>
void whenModalOpens(std::type_identity_t<std::function<void(Window &)>> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *modal = qobject_cast<Window *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*modal);
        }
    });
    poll->start(10);
}

// The texts of shown labels, buttons and column titles narrower than their
// text: what a layout, a fixed size or a column width cuts off.
inline QStringList clippedTexts(const QWidget &top)
{
    QStringList clipped;
    for (const QWidget *widget : top.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&top))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (!label->wordWrap() && !label->text().isEmpty() && label->width() < label->sizeHint().width())
                clipped << label->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
                clipped << button->text();
        } else if (const auto *header = qobject_cast<const QHeaderView *>(widget); header && header->model()) {
            for (int i = 0; i < header->count(); ++i) {
                const QString title = header->model()->headerData(i, header->orientation()).toString();
                if (!header->isSectionHidden(i) &&
                    header->sectionSize(i) < header->fontMetrics().horizontalAdvance(title))
                    clipped << title;
            }
        }
    }
    return clipped;
}

// Waits, running the event loop, until the condition holds; false after the limit.
inline bool waitFor(const std::function<bool()> &condition, int limitMs = 10000)
{
    return QTest::qWaitFor(condition, limitMs);
}

} // namespace garrison::test
