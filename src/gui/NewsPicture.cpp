// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/NewsPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

namespace garrison::gui {

namespace {

// Frames beyond these are not kept: a banner is a few dozen small frames,
// and a hostile one must not eat the memory.
constexpr int kMaxFrames = 1000;
// This caps the sum of sizeInBytes over the kept frames, counted before scaling. At 4 bytes a
// pixel, a 600×150 frame counts 360,000 bytes, so about 93 such frames fit.
constexpr qsizetype kMaxDecodedBytes = 32 * 1024 * 1024;

} // namespace

NewsPicture::NewsPicture(QWidget *parent) : QLabel(parent)
{
    m_timer.setSingleShot(true);
    // The timer is single-shot and showFrame restarts it with each frame's own interval. The
    // modulo wraps from the last frame back to 0, so the animation loops.
    connect(&m_timer, &QTimer::timeout, this, [this] { showFrame((m_current + 1) % frameCount()); });
    setCursor(Qt::PointingHandCursor);
}

int NewsPicture::frameInterval(int delayMs)
{
    // For example, 50 stays 50, while 40, 20 and 0 all become 100.
    return delayMs > 40 ? delayMs : 100;
}

std::vector<NewsPicture::Frame> NewsPicture::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Judged by its header, before a pixel is decoded.
    const QSize size = reader.size();
    // An unreadable header gives an invalid size and so no frames. Widening to qint64 keeps width
    // × height from overflowing int.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    // A picture within kMaxSize keeps its size; a larger one is fitted with its aspect kept. For
    // example, 1200×300 becomes 600×150, and 800×100 becomes 600×75.
    const QSize shown = size.boundedTo(kMaxSize) == size ? size : size.scaled(kMaxSize, Qt::KeepAspectRatio);
    std::vector<Frame> frames;
    QImage image;
    qsizetype decoded = 0;
    // The loop stops at kMaxFrames, when read fails, or when the byte budget is passed. The frame
    // that crosses the budget is dropped.
    while (static_cast<int>(frames.size()) < kMaxFrames && reader.read(&image)) {
        decoded += image.sizeInBytes();
        if (decoded > kMaxDecodedBytes)
            break;
        if (image.size() != shown)
            image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frames.push_back({image, frameInterval(reader.nextImageDelay())});
        // A still picture gives exactly one frame, and an animation ends when the reader has no
        // further image.
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    return frames;
}

bool NewsPicture::show(std::vector<Frame> frames)
{
    // The old frames and timer go first, so an empty set leaves the label blank.
    stop();
    m_frames = std::move(frames);
    if (m_frames.empty())
        return false;
    // Every frame was scaled to the same size in decode, so the first frame's size fits them all.
    setFixedSize(m_frames.front().image.size());
    showFrame(0);
    return true;
}

void NewsPicture::stop()
{
    m_timer.stop();
    m_frames.clear();
    m_current = -1;
    clear();
}

void NewsPicture::showFrame(int index)
{
    m_current = index;
    setPixmap(QPixmap::fromImage(m_frames[static_cast<std::size_t>(index)].image));
    // A single frame gets no timer and stays shown.
    if (frameCount() > 1)
        m_timer.start(m_frames[static_cast<std::size_t>(index)].interval);
}

void NewsPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // The click counts only when the button is released inside the label, so pressing and then
    // dragging out does not emit it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace garrison::gui
