// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/UnpackPipeline.h"

#include <new>

namespace garrison {

// The thread starts at construction and works through the members in the order given.
UnpackPipeline::UnpackPipeline(ZipReader &zip, std::vector<const ZipReader::Member *> members)
    : m_zip(zip), m_members(std::move(members)), m_thread([this] { run(); })
{
}

UnpackPipeline::~UnpackPipeline()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        // m_stop makes push() return false and stops checkStored, so run() ends and join() does
        // not wait forever.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool UnpackPipeline::push(Piece piece)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // One piece larger than the bound still passes when nothing waits.
    m_changed.wait(hold, [&] { return m_stop || m_pieces.empty() || m_waitingBytes < kMaxWaitingBytes; });
    if (m_stop)
        return false;
    // What is added here is taken off again in next().
    m_waitingBytes += piece.data.size();
    m_pieces.push_back(std::move(piece));
    hold.unlock();
    m_changed.notify_all();
    return true;
}

void UnpackPipeline::run()
{
    for (const ZipReader::Member *member : m_members) {
        bool whole = false;
        Piece end;
        end.end = true;
        try {
            // A stored member's piece carries only where its bytes lie, no data, so it adds
            // nothing to the waiting bytes.
            if (m_zip.canCopyStored(*member)) {
                // The caller copies file to file while this reads the same bytes for their CRC.
                Piece copy;
                copy.copyStart = *member->dataStart;
                copy.copySize = member->size;
                whole = push(std::move(copy)) && m_zip.checkStored(*member, [this] {
                    const std::lock_guard<std::mutex> hold(m_lock);
                    return m_stop;
                });
            } else {
                whole = m_zip.unpack(*member, [&](std::vector<char> &&block) {
                    Piece piece;
                    piece.data = std::move(block);
                    return push(std::move(piece));
                });
            }
            if (!whole)
                end.failure = m_zip.failure();
        } catch (const std::bad_alloc &) {
            end.failure = "there is not enough memory to unpack \"" + member->name + "\"";
        }
        end.ok = whole;
        // Each member ends with an end piece; after a failed member, or once stopped, no further
        // member is unpacked.
        if (!push(std::move(end)) || !whole)
            return;
    }
}

UnpackPipeline::Piece UnpackPipeline::next()
{
    std::unique_lock<std::mutex> hold(m_lock);
    // Blocks until a piece is queued; nothing follows the end piece of the last member or of the
    // first one that failed.
    m_changed.wait(hold, [&] { return !m_pieces.empty(); });
    Piece piece = std::move(m_pieces.front());
    m_pieces.pop_front();
    m_waitingBytes -= piece.data.size();
    hold.unlock();
    // Wakes a push() waiting for room.
    m_changed.notify_all();
    return piece;
}

} // namespace garrison
