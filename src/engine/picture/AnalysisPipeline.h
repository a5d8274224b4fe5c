#pragma once

#include "engine/picture/PictureSignature.h"
#include "platform/FileContentBuffer.h"
#include "platform/FileContentPool.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class TTWFileNode;

namespace qv {

class InputFile;

// Pictures up to this size are read once, for the CRC, and decoded from memory; larger files are
// read again by the decoder, which never holds them whole.
inline constexpr std::size_t kKeptContentLimit = std::size_t{64} << 20;

// What the built-in analysis of a file has left to compute.
struct AnalysisNeeds
{
    bool CRC = false;
    bool Signature = false;
};

// The built-in analysis of one file, computed from its content as it was read.
struct PreparedAnalysis
{
    FileStamp Stamp; // the file as read
    AnalysisNeeds Done;
    std::uint32_t CRC = 0;
    TSignature Signature{};
    int Width = 0;
    int Height = 0;
    std::exception_ptr SignatureError; // the decoder's failure, reported as the file's error
};

// Prepares the analysis of the files that a walk will reach next: one reader thread reads them
// in the walk's order, so that no disk is read in a worse order than by the walk itself, and
// worker threads compute their CRCs and signatures. The walk takes each result at the file's
// turn and does everything observable itself. Files too large to keep, pictures whose decoding
// would not fit in the memory bound, empty or unreadable files are left to the walk, and so is
// everything once Stop is called. The reader stops at a file left to the walk until the walk has
// left it, so nothing else is read or held while the walk analyses it.
class AnalysisPipeline
{
  public:
    // At most `aheadFiles` files past the walk's position are read. The content held and the
    // memory of the pictures being decoded, reserved from each picture's header before its
    // decoder allocates, never exceed `aheadBytes` together (one file's content of up to
    // kKeptContentLimit is always let through; a picture whose decoding would not fit beside
    // its content is left to the walk). Failing to start a thread is no error: fewer workers
    // give the same results, none leave every file to the walk.
    AnalysisPipeline(unsigned workers, std::size_t aheadBytes, std::size_t aheadFiles);
    ~AnalysisPipeline();
    AnalysisPipeline(const AnalysisPipeline&) = delete;
    AnalysisPipeline& operator=(const AnalysisPipeline&) = delete;

    // Appends a file that the walk will reach after those appended before.
    void Add(const TTWFileNode* file, std::string path, AnalysisNeeds needs);
    // The same for several files, in their order, at one hand-over.
    struct FileToPrepare
    {
        const TTWFileNode* file = nullptr;
        std::string path;
        AnalysisNeeds needs;
    };
    void Add(std::vector<FileToPrepare>& files);
    // How many more files may wait ahead of the walk, so that the reader always has some: the
    // walk appends files as it goes, so that a large tree is never held here whole.
    std::size_t Room() const;

    // At a file's turn in the walk: what was computed for it from the file at `path`, waiting
    // while it is read or decoded. Files appended before it and not taken are passed over. None
    // when nothing was prepared; the walk then analyses the file itself. While it waits,
    // `whileWaiting` (when bound) is called on the caller's thread every kWaitingTick; what it
    // throws passes on.
    std::optional<PreparedAnalysis> Take(const TTWFileNode* file, const std::string& path,
                                         const std::function<void()>& whileWaiting = {});
    static constexpr std::chrono::milliseconds kWaitingTick{50};

    // Nothing more is prepared or taken; work under way is finished and dropped.
    void Stop();

    // The most memory held at once for content and decoding, and what is held now, in bytes
    // (buffers kept for the contents read next included).
    std::size_t PeakBytes() const;
    std::size_t HeldBytes() const;

    // Counts the prepared results that a walk took, over the program's life (for tests and
    // benchmarks, which check that the look-ahead works at all).
    static void NoteUsed() noexcept;
    static std::uint64_t UsedCount() noexcept;

    // As many workers as the machine has cores.
    static unsigned DefaultWorkers() noexcept;
    // The bounds the analysis runs with. The walk takes results in its order, so a worker held up
    // for a moment holds up the others once the files ahead run out: small pictures take well
    // under a millisecond each, and each worker gets sixteen of them ahead (large ones, four).
    static constexpr std::size_t kAheadBytes = 4 * kKeptContentLimit;
    static std::size_t AheadFiles(unsigned workers) noexcept { return std::size_t{16} * workers + 4; }

  private:
    enum class State : std::uint8_t { Waiting, Reading, Read, Working, Ready, Unprepared, Passed };

    struct Item
    {
        const TTWFileNode* file = nullptr;
        std::string path;
        AnalysisNeeds needs;
        State state = State::Waiting;
        bool busy = false;        // a thread works on it without the lock
        FileStamp stamp;          // the file as read
        std::size_t reserved = 0; // counted against the bound for its content and decoding
        FileContentBuffer content;
        std::optional<PreparedAnalysis> result;
    };

    // Buffers to free once the lock is given up: freeing memory can take a while.
    using Freed = std::vector<FileContentBuffer>;

    void ReaderLoop() noexcept;
    // Nothing is kept for later until the walk has left the file at `position`, which it
    // analyses itself with nothing else held.
    void KeepNothing(Freed& freed);
    void WaitUntilWalkLeft(std::unique_lock<std::mutex>& lock, std::size_t position, Freed& freed);
    void WorkerLoop() noexcept;
    // Reads the file whole into content, sized for it; false when it changed while it was read.
    static bool ReadWhole(InputFile& file, FileContentBuffer& content, const FileStamp& stamp);
    static void Compute(const Item& item, std::span<const std::uint8_t> content, PreparedAnalysis& result);
    // These need the lock held.
    Item& At(std::size_t position) { return m_items[position - m_first]; }
    void Append(const TTWFileNode* file, std::string path, AnalysisNeeds needs);
    // Whether the reader may read the next file now: the walk has appended it and it lies within
    // the window (a quarter of it, once the contents held add up to kSmallContentAhead).
    bool MayReadNext() const;
    static constexpr std::size_t kSmallContentAhead = std::size_t{16} << 20;
    // Gives up kept buffers until `bytes` more fit within the bound; false when they still don't.
    bool MakeRoom(std::size_t bytes, Freed& freed);
    // Counts `bytes` more as held when they fit within the bound, or (evenAlone) when nothing else
    // is held; false otherwise.
    bool Reserve(std::size_t bytes, bool evenAlone, Freed& freed);
    // The reader waits until a content is done with.
    void AwaitRoom(std::unique_lock<std::mutex>& lock);
    // The content is done with: its buffer is kept for a later one, and what was reserved for it
    // is released.
    void Recycle(FileContentBuffer content, std::size_t reserved, Freed& freed);
    void Pass(Item& item, Freed& freed);
    // Forgets the passed files at the front that no thread holds.
    void Trim();

    const std::size_t m_aheadBytes;
    const std::size_t m_aheadFiles;

    // Everything below is guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_readerCv; // what the reader awaits (below) came to pass
    std::condition_variable m_workCv;   // content was read
    std::condition_variable m_doneCv;   // a file was prepared or left to the walk
    std::deque<Item> m_items;           // the files from position m_first on
    std::size_t m_first = 0;
    std::unordered_map<const TTWFileNode*, std::size_t> m_positions;
    std::deque<std::size_t> m_read; // positions of files read and not yet taken by a worker
    std::size_t m_nextRead = 0;
    std::size_t m_passed = 0; // the walk has reached every file before this position
    std::size_t m_bytes = 0;  // reserved by the files and kept in the pool
    std::size_t m_peakBytes = 0;
    FileContentPool m_pool;
    bool m_keepNothing = false;
    bool m_stop = false;
    // What the reader and the walk wait for, so that each is woken only when it may go on: files
    // added, the walk past a position, memory freed (or the file read passed), a file's result.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    bool m_readerAwaitsFiles = false;
    std::size_t m_readerAwaitsPassed = kNone;
    bool m_readerAwaitsRoom = false;
    std::size_t m_walkAwaits = kNone;

    std::vector<std::thread> m_threads;
};

} // namespace qv
