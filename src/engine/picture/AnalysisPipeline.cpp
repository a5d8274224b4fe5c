#include "engine/picture/AnalysisPipeline.h"

#include "engine/picture/GreyPalette.h"
#include "platform/InputFile.h"
#include "support/Gfilefun.h"

#include <algorithm>
#include <atomic>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qv {

namespace {

std::atomic<std::uint64_t> g_used{0};

// By default the C library serves blocks of up to 32 MiB, once it has freed one that large,
// from an arena of the thread that asks, and each arena keeps up to twice that when freed, for
// as long as the process lives. Every worker decoding large pictures would so keep its own tens
// of MiB beside the bound. Large blocks are taken from and given back to the system directly.
void GiveLargeBlocksBack() noexcept
{
#if defined(__GLIBC__)
    static const bool set = [] {
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 8 << 20);
        return true;
    }();
    (void)set;
#endif
}

} // namespace

void AnalysisPipeline::NoteUsed() noexcept
{
    g_used.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t AnalysisPipeline::UsedCount() noexcept
{
    return g_used.load(std::memory_order_relaxed);
}

AnalysisPipeline::AnalysisPipeline(unsigned workers, std::size_t aheadBytes, std::size_t aheadFiles)
    : m_aheadBytes(aheadBytes), m_aheadFiles(std::max<std::size_t>(aheadFiles, 1)), m_pool(m_aheadFiles)
{
    GiveLargeBlocksBack();
    try {
        m_threads.reserve(std::size_t{workers} + 1);
        m_threads.emplace_back([this] { ReaderLoop(); });
        for (unsigned i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { WorkerLoop(); });
    } catch (...) {
        // Fewer workers than asked for give the same results; none leaves every file to the walk.
    }
    if (m_threads.size() < 2)
        Stop();
}

AnalysisPipeline::~AnalysisPipeline()
{
    Stop();
    for (std::thread& t : m_threads)
        t.join();
}

unsigned AnalysisPipeline::DefaultWorkers() noexcept
{
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void AnalysisPipeline::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_readerCv.notify_all();
    m_workCv.notify_all();
    m_doneCv.notify_all();
}

std::size_t AnalysisPipeline::PeakBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_peakBytes;
}

std::size_t AnalysisPipeline::HeldBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

void AnalysisPipeline::KeepNothing(Freed& freed)
{
    m_keepNothing = true;
    for (FileContentBuffer& buffer : m_pool.Shrink(0)) {
        m_bytes -= buffer.Memory();
        freed.push_back(std::move(buffer));
    }
}

void AnalysisPipeline::WaitUntilWalkLeft(std::unique_lock<std::mutex>& lock, std::size_t position, Freed& freed)
{
    lock.unlock();
    freed.clear();
    lock.lock();
    // The walk takes the next file only once it is done with this one.
    m_readerAwaitsPassed = position + 2;
    m_readerCv.wait(lock, [&] { return m_stop || m_passed > position + 1; });
    m_readerAwaitsPassed = kNone;
    m_keepNothing = false;
}

void AnalysisPipeline::Append(const TTWFileNode* file, std::string path, AnalysisNeeds needs)
{
    Item& item = m_items.emplace_back();
    item.file = file;
    item.path = std::move(path);
    item.needs = needs;
    m_positions[file] = m_first + m_items.size() - 1;
}

void AnalysisPipeline::Add(const TTWFileNode* file, std::string path, AnalysisNeeds needs)
{
    std::lock_guard lock(m_mutex);
    if (m_stop)
        return;
    Append(file, std::move(path), needs);
    if (m_readerAwaitsFiles)
        m_readerCv.notify_one();
}

void AnalysisPipeline::Add(std::vector<FileToPrepare>& files)
{
    std::lock_guard lock(m_mutex);
    if (m_stop || files.empty())
        return;
    for (FileToPrepare& f : files)
        Append(f.file, std::move(f.path), f.needs);
    if (m_readerAwaitsFiles)
        m_readerCv.notify_one();
}

std::size_t AnalysisPipeline::Room() const
{
    std::lock_guard lock(m_mutex);
    const std::size_t end = m_first + m_items.size();
    return m_stop || end >= m_passed + 2 * m_aheadFiles ? 0 : m_passed + 2 * m_aheadFiles - end;
}

bool AnalysisPipeline::MayReadNext() const
{
    if (m_nextRead >= m_first + m_items.size())
        return false;
    const std::size_t ahead = m_nextRead > m_passed ? m_nextRead - m_passed : 0;
    // Large contents keep the workers busy with a few files each; the whole window is for small ones.
    return ahead < (m_aheadFiles + 3) / 4 || (ahead < m_aheadFiles && m_bytes - m_pool.Bytes() < kSmallContentAhead);
}

bool AnalysisPipeline::MakeRoom(std::size_t bytes, Freed& freed)
{
    if (m_bytes + bytes > m_aheadBytes) {
        const std::size_t reserved = m_bytes - m_pool.Bytes();
        for (FileContentBuffer& buffer :
             m_pool.Shrink(m_aheadBytes > reserved + bytes ? m_aheadBytes - reserved - bytes : 0)) {
            m_bytes -= buffer.Memory();
            freed.push_back(std::move(buffer));
        }
    }
    return m_bytes + bytes <= m_aheadBytes;
}

bool AnalysisPipeline::Reserve(std::size_t bytes, bool evenAlone, Freed& freed)
{
    if (!MakeRoom(bytes, freed) && !(evenAlone && m_bytes == 0))
        return false;
    m_bytes += bytes;
    m_peakBytes = std::max(m_peakBytes, m_bytes);
    return true;
}

void AnalysisPipeline::AwaitRoom(std::unique_lock<std::mutex>& lock)
{
    m_readerAwaitsRoom = true;
    m_readerCv.wait(lock);
    m_readerAwaitsRoom = false;
}

void AnalysisPipeline::Recycle(FileContentBuffer content, std::size_t reserved, Freed& freed)
{
    const std::size_t kept = m_pool.Bytes();
    if (m_keepNothing)
        freed.push_back(std::move(content));
    else if (auto left = m_pool.Give(std::move(content)))
        freed.push_back(std::move(*left));
    m_bytes = m_bytes - reserved - kept + m_pool.Bytes();
    if (m_readerAwaitsRoom)
        m_readerCv.notify_one();
}

void AnalysisPipeline::Pass(Item& item, Freed& freed)
{
    if (item.state == State::Read) {
        // Read but not decoded: its content goes at once, and the room kept for its decoding.
        Recycle(std::move(item.content), item.reserved, freed);
    } else if (item.state == State::Reading && m_readerAwaitsRoom)
        m_readerCv.notify_one(); // it need not wait for room any more
    item.state = State::Passed;
    item.result.reset();
}

void AnalysisPipeline::Trim()
{
    while (!m_items.empty() && m_first < m_passed && m_items.front().state == State::Passed && !m_items.front().busy) {
        if (const auto it = m_positions.find(m_items.front().file); it != m_positions.end() && it->second == m_first)
            m_positions.erase(it);
        m_items.pop_front();
        ++m_first;
    }
}

std::optional<PreparedAnalysis> AnalysisPipeline::Take(const TTWFileNode* file, const std::string& path,
                                                       const std::function<void()>& whileWaiting)
{
    Freed freed; // after the lock is given up
    std::unique_lock lock(m_mutex);
    if (m_stop)
        return std::nullopt;
    const auto found = m_positions.find(file);
    if (found == m_positions.end() || found->second < m_passed)
        return std::nullopt;
    const std::size_t index = found->second;
    for (std::size_t k = m_passed; k < index; ++k)
        Pass(At(k), freed);
    m_passed = index + 1;
    if (m_passed >= m_readerAwaitsPassed)
        m_readerCv.notify_one();

    Item& item = At(index);
    std::optional<PreparedAnalysis> result;
    if (item.path == path) {
        // No other call passes the item while the lock is given up, so it stays in place.
        const auto settled = [&] { return m_stop || item.state == State::Ready || item.state == State::Unprepared; };
        m_walkAwaits = index;
        if (!whileWaiting)
            m_doneCv.wait(lock, settled);
        while (!m_doneCv.wait_for(lock, kWaitingTick, settled)) {
            lock.unlock();
            try {
                whileWaiting();
            } catch (...) {
                lock.lock();
                m_walkAwaits = kNone;
                Pass(item, freed);
                Trim();
                throw;
            }
            lock.lock();
        }
        m_walkAwaits = kNone;
        if (item.state == State::Ready)
            result = std::move(item.result);
    }
    Pass(item, freed);
    Trim();
    return result;
}

bool AnalysisPipeline::ReadWhole(InputFile& file, FileContentBuffer& content, const FileStamp& stamp)
{
    // A byte more than the file held is asked for where the buffer has room for it, so that the
    // read that fills the content also tells whether the file goes on.
    const std::size_t size = content.size();
    const std::size_t asked = std::min(size + 1, content.Memory());
    std::size_t filled = 0;
    while (filled < size) {
        const std::size_t n = file.Read(content.data() + filled, asked - filled);
        if (n == 0)
            return false; // shorter than when it was opened
        filled += n;
    }
    std::uint8_t more = 0;
    if (filled > size || (asked == size && file.Read(&more, 1) != 0))
        return false; // longer than when it was opened
    FileStamp after;
    return FileStampOf(file.Fd(), after) && after == stamp;
}

void AnalysisPipeline::ReaderLoop() noexcept
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Once the reader is as far ahead as it may go, it waits until the walk has moved on by a
        // part of the window, and then reads several files in a row.
        while (!m_stop && !MayReadNext()) {
            if (m_nextRead < m_first + m_items.size()) {
                // The window is full, or the contents held keep the reader within its first quarter.
                const std::size_t quarter = (m_aheadFiles + 3) / 4;
                const bool full = m_nextRead >= m_passed + m_aheadFiles;
                m_readerAwaitsPassed = full ? m_nextRead + quarter - m_aheadFiles : m_nextRead + 1 - quarter;
                m_readerAwaitsRoom = !full;
            } else {
                m_readerAwaitsFiles = true;
            }
            m_readerCv.wait(lock);
            m_readerAwaitsPassed = kNone;
            m_readerAwaitsRoom = m_readerAwaitsFiles = false;
        }
        if (m_stop)
            return;
        const std::size_t index = m_nextRead++;
        if (index < m_first)
            continue; // passed by the walk and forgotten
        Item& item = At(index);
        if (item.state != State::Waiting)
            continue; // passed by the walk
        item.state = State::Reading;
        item.busy = true;
        lock.unlock();

        // The path and needs of an item never change once it is added.
        std::optional<InputFile> file;
        FileStamp stamp;
        bool keep = false;
        try {
            file.emplace(item.path);
            stamp = file->Stamp();
            keep = stamp.size > 0 && static_cast<std::uint64_t>(stamp.size) <= kKeptContentLimit;
        } catch (...) {
            // Cannot be opened: the walk meets the same failure and reports it.
        }
        Freed freed;
        lock.lock();
        if (!keep) {
            item.busy = false;
            // The walk reads a large file itself; reading on meanwhile would make two readers.
            const bool large = file && stamp.size > 0;
            if (large)
                KeepNothing(freed);
            if (item.state == State::Reading)
                item.state = State::Unprepared;
            Trim();
            if (index == m_walkAwaits)
                m_doneCv.notify_all();
            if (large)
                WaitUntilWalkLeft(lock, index, freed);
            continue;
        }
        // A buffer kept from a content done with, or room within the bound for a new one.
        const auto length = static_cast<std::size_t>(stamp.size);
        std::optional<FileContentBuffer> kept;
        std::size_t size = 0;
        for (;;) {
            if (m_stop) {
                item.busy = false;
                return;
            }
            if ((kept = m_pool.Take(length))) {
                size = kept->Memory(); // counted already, as kept
                break;
            }
            size = FileContentBuffer::MemoryFor(length);
            if (Reserve(size, true, freed))
                break;
            AwaitRoom(lock);
        }
        lock.unlock();
        freed.clear();

        // A picture's header tells what decoding it will take besides its content.
        FileContentBuffer content;
        std::size_t decoding = 0;
        bool read = false;
        try {
            content = kept ? std::move(*kept) : FileContentBuffer(length);
            read = ReadWhole(*file, content, stamp);
            if (read && item.needs.Signature)
                decoding = static_cast<std::size_t>(SignatureMemoryFromBytes(item.path, content.bytes()));
        } catch (...) {
            read = false; // a read error: the walk meets it too and reports it
        }
        file.reset();
        lock.lock();
        const bool fits = size + decoding <= m_aheadBytes || decoding == 0;
        if (read && fits && decoding > 0) {
            for (;;) {
                if (m_stop) {
                    item.busy = false;
                    return;
                }
                if (item.state != State::Reading) {
                    decoding = 0;
                    break;
                }
                if (Reserve(decoding, false, freed))
                    break;
                AwaitRoom(lock);
            }
        }
        item.busy = false;
        if (!read || !fits || item.state != State::Reading) {
            // The walk decodes a picture that does not fit itself, with nothing else held, as it
            // would alone.
            const bool alone = read && !fits;
            if (alone)
                KeepNothing(freed);
            Recycle(std::move(content), size, freed);
            if (item.state == State::Reading)
                item.state = State::Unprepared;
            Trim();
            if (index == m_walkAwaits)
                m_doneCv.notify_all();
            if (alone)
                WaitUntilWalkLeft(lock, index, freed);
            continue;
        }
        item.content = std::move(content);
        item.reserved = size + decoding;
        item.stamp = stamp;
        item.state = State::Read;
        m_read.push_back(index);
        m_workCv.notify_one();
        if (!freed.empty()) {
            lock.unlock();
            freed.clear();
            lock.lock();
        }
    }
}

void AnalysisPipeline::Compute(const Item& item, std::span<const std::uint8_t> content, PreparedAnalysis& result)
{
    result.Stamp = item.stamp;
    if (item.needs.CRC) {
        result.CRC = FinishCRC32(UpdateCRC32(content.data(), StartCRC32(), content.size()));
        result.Done.CRC = true;
    }
    if (item.needs.Signature) {
        try {
            MakeSignatureFromBytes(result.Signature, result.Width, result.Height, item.path, content, *GreyPalette);
        } catch (const std::bad_alloc&) {
            throw; // short of memory here, perhaps not on its own: left to the walk
        } catch (const std::exception&) {
            result.SignatureError = std::current_exception();
        }
        result.Done.Signature = true;
    }
}

void AnalysisPipeline::WorkerLoop() noexcept
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workCv.wait(lock, [&] { return m_stop || !m_read.empty(); });
        if (m_stop)
            return;
        const std::size_t index = m_read.front();
        m_read.pop_front();
        if (index < m_first)
            continue; // passed by the walk and forgotten
        Item& item = At(index);
        if (item.state != State::Read)
            continue; // passed by the walk, its content already gone
        item.state = State::Working;
        item.busy = true;
        FileContentBuffer content = std::move(item.content);
        lock.unlock();

        PreparedAnalysis result;
        bool made = true;
        try {
            Compute(item, content.bytes(), result);
        } catch (...) {
            made = false;
        }
        Freed freed;
        lock.lock();
        Recycle(std::move(content), item.reserved, freed);
        item.busy = false;
        if (item.state == State::Working) {
            item.state = made ? State::Ready : State::Unprepared;
            if (made)
                item.result = std::move(result);
        }
        Trim();
        if (index == m_walkAwaits)
            m_doneCv.notify_all();
        if (!freed.empty()) {
            lock.unlock();
            freed.clear();
            lock.lock();
        }
    }
}

} // namespace qv
