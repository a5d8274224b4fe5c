#include "engine/picture/JpegReader.h"

#include "engine/picture/PictureError.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports errors through a callback that must not return; it jumps back to the decoder
// so that no C++ exception ever passes through libjpeg's frames.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OnJpegMessage(j_common_ptr, int)
{
} // warnings (a file cut short, say) are not errors
void OnJpegOutput(j_common_ptr)
{
}

// Reads the file through one buffer, so that a large file never sits in memory whole. The data
// ends as with libjpeg's own sources: an empty file is an error, a file cut short gets a fake
// end marker and a warning. A failure of the byte source is kept, to be raised once libjpeg has
// been left.
struct StreamSource
{
    jpeg_source_mgr pub{};
    qv::ByteSource* source = nullptr;
    std::exception_ptr error;
    bool startOfFile = true;
    std::array<JOCTET, 65536> buffer{};
};
static_assert(std::is_standard_layout_v<StreamSource>, "libjpeg sees the source through its first member");

void InitSource(j_decompress_ptr)
{
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    std::size_t n = 0;
    try {
        n = src->source->Read(src->buffer.data(), src->buffer.size());
    } catch (...) {
        src->error = std::current_exception();
    }
    if (src->error)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (n == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer.data();
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr)
{
}

// Everything that lives across the jump is kept on the heap, owned by a pointer that is never
// changed after setjmp.
struct DecodeState
{
    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
    StreamSource stream{};
    jpeg_progress_mgr progress{};
    bool created = false;
    qv::Bitmap bitmap;

    ~DecodeState()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

// What decoding one picture may take: libjpeg's buffers and the bitmap together. A progressive
// 12-megapixel photo needs about 40 MiB; a 2^28-pixel baseline one decodes at 1/8 in far less.
constexpr std::uint64_t kMaxDecoderMemory = std::uint64_t{512} << 20;

// No encoder writes more scans than this (a full progression has about a dozen); libjpeg takes
// a repeated scan with a warning only and walks the whole picture again for each.
constexpr int kMaxScans = 100;

void OnProgress(j_common_ptr cinfo)
{
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT1(cinfo, JERR_BAD_PROGRESSION, kMaxScans);
}

// The memory libjpeg will ask for at the start of decoding: a picture stored in more than one
// scan keeps every coefficient of every block (2 bytes each) until its last scan has arrived.
std::uint64_t CoefficientMemory(const jpeg_decompress_struct& cinfo)
{
    if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components)
        return 0;
    std::uint64_t bytes = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        const auto round = [](std::uint64_t n, int factor) {
            const auto f = static_cast<std::uint64_t>(factor > 0 ? factor : 1);
            return (n + f - 1) / f * f;
        };
        bytes += round(c.width_in_blocks, c.h_samp_factor) * round(c.height_in_blocks, c.v_samp_factor) * DCTSIZE2 *
                 sizeof(JCOEF);
    }
    return bytes;
}

void ExpandPaletteRow(std::uint8_t* row, int width, const JSAMPARRAY colormap, int colours)
{
    // Indices sit in the first width bytes; widen from the end so nothing is overwritten unread.
    for (int x = width - 1; x >= 0; --x) {
        const int index = row[x];
        const std::uint8_t grey = index < colours ? colormap[0][index] : 0;
        std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        p[0] = grey;
        p[1] = grey;
        p[2] = grey;
    }
}

void ExpandGreyRow(std::uint8_t* row, int width)
{
    for (int x = width - 1; x >= 0; --x) {
        const std::uint8_t grey = row[x];
        std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        p[0] = grey;
        p[1] = grey;
        p[2] = grey;
    }
}

void Prepare(DecodeState* s, std::span<const std::uint8_t> Data, qv::ByteSource* Source)
{
    jpeg_decompress_struct* const cinfo = &s->cinfo;
    jpeg_create_decompress(cinfo);
    s->created = true;
    cinfo->mem->max_memory_to_use = static_cast<long>(kMaxDecoderMemory);
    s->progress.progress_monitor = OnProgress;
    cinfo->progress = &s->progress;
    if (Source != nullptr) {
        s->stream.source = Source;
        s->stream.pub.init_source = InitSource;
        s->stream.pub.fill_input_buffer = FillInputBuffer;
        s->stream.pub.skip_input_data = SkipInputData;
        s->stream.pub.resync_to_restart = jpeg_resync_to_restart;
        s->stream.pub.term_source = TermSource;
        cinfo->src = &s->stream.pub;
    } else {
        jpeg_mem_src(cinfo, Data.data(), static_cast<unsigned long>(Data.size()));
    }
}

// How a picture is decoded, read from its header.
struct DecodePlan
{
    bool grey = false;
    int refusal = 0;          // libjpeg's message number when the picture is refused before decoding
    std::uint64_t memory = 0; // what the bitmap and libjpeg's buffers for the whole picture take
};

// Reads the header and sets the decoding up. Greyscale pictures go through libjpeg's colour
// quantisation for signatures (QuantizeGrey) and stay plain grey levels for display.
DecodePlan ReadPlan(jpeg_decompress_struct* cinfo, int& Width, int& Height, int MinWidth, int MinHeight,
                    bool ReducedScale, bool QuantizeGrey)
{
    jpeg_read_header(cinfo, TRUE);
    Width = static_cast<int>(cinfo->image_width);
    Height = static_cast<int>(cinfo->image_height);

    int denominator = 1;
    if (ReducedScale && MinWidth > 0 && MinHeight > 0)
        denominator = qv::ChooseJpegScale(Width, Height, MinWidth, MinHeight);
    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(denominator);
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->do_fancy_upsampling = TRUE;
    cinfo->do_block_smoothing = TRUE;
    cinfo->buffered_image = FALSE;
    DecodePlan plan;
    plan.grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
    if (plan.grey) {
        cinfo->out_color_space = JCS_GRAYSCALE;
        cinfo->quantize_colors = QuantizeGrey ? TRUE : FALSE;
        cinfo->desired_number_of_colors = 236;
        cinfo->dither_mode = JDITHER_FS;
    } else {
        cinfo->out_color_space = JCS_RGB;
    }

    jpeg_calc_output_dimensions(cinfo);
    const std::uint64_t pixels = std::uint64_t{cinfo->output_width} * cinfo->output_height;
    plan.memory = pixels * 3 + CoefficientMemory(*cinfo);
    // Refused before anything is allocated; libjpeg's own limit backs the second test up.
    if (pixels > qv::kMaxBitmapPixels)
        plan.refusal = JERR_IMAGE_TOO_BIG;
    else if (plan.memory > kMaxDecoderMemory)
        plan.refusal = JERR_OUT_OF_MEMORY;
    return plan;
}

// Decodes from the bytes in memory, or from Source when it is given.
qv::Bitmap Decode(std::span<const std::uint8_t> Data, qv::ByteSource* Source, int& Width, int& Height, int MinWidth,
                  int MinHeight, bool ReducedScale, bool QuantizeGrey = true)
{
    const auto owner = std::make_unique<DecodeState>();
    DecodeState* const s = owner.get();
    jpeg_decompress_struct* const cinfo = &s->cinfo;

    cinfo->err = jpeg_std_error(&s->error.pub);
    s->error.pub.error_exit = OnJpegError;
    s->error.pub.emit_message = OnJpegMessage;
    s->error.pub.output_message = OnJpegOutput;
    if (setjmp(s->error.jump) != 0) {
        if (s->stream.error)
            std::rethrow_exception(s->stream.error);
        char message[64];
        std::snprintf(message, sizeof message, "JPEG 错误 #%d", s->error.pub.msg_code);
        throw qv::PictureError(message);
    }

    Prepare(s, Data, Source);
    const DecodePlan plan = ReadPlan(cinfo, Width, Height, MinWidth, MinHeight, ReducedScale, QuantizeGrey);
    if (plan.refusal != 0)
        throw qv::PictureError("JPEG 错误 #" + std::to_string(plan.refusal));
    s->bitmap.resize(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height));

    jpeg_start_decompress(cinfo);
    const int width = static_cast<int>(cinfo->output_width);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[4];
        const auto first = static_cast<int>(cinfo->output_scanline);
        const int wanted = std::min(4, static_cast<int>(cinfo->output_height) - first);
        for (int i = 0; i < wanted; ++i)
            rows[i] = s->bitmap.row(first + i);
        const auto got = static_cast<int>(jpeg_read_scanlines(cinfo, rows, static_cast<JDIMENSION>(wanted)));
        if (got <= 0)
            break;
        if (plan.grey) {
            for (int i = 0; i < got; ++i) {
                if (QuantizeGrey)
                    ExpandPaletteRow(rows[i], width, cinfo->colormap, cinfo->actual_number_of_colors);
                else
                    ExpandGreyRow(rows[i], width);
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    return std::move(s->bitmap);
}

} // namespace

int qv::ChooseJpegScale(int Width, int Height, int MinWidth, int MinHeight)
{
    if (MinWidth < Width / 8 && MinHeight < Height / 8)
        return 8;
    if (MinWidth < Width / 4 && MinHeight < Height / 4)
        return 4;
    if (MinWidth < Width / 2 && MinHeight < Height / 2)
        return 2;
    return 1;
}

qv::Bitmap qv::DecodeJpeg(std::span<const std::uint8_t> Data, int& Width, int& Height, int MinWidth, int MinHeight,
                          bool ReducedScale)
{
    return Decode(Data, nullptr, Width, Height, MinWidth, MinHeight, ReducedScale);
}

qv::Bitmap qv::DecodeJpeg(ByteSource& Source, int& Width, int& Height, int MinWidth, int MinHeight, bool ReducedScale)
{
    return Decode({}, &Source, Width, Height, MinWidth, MinHeight, ReducedScale);
}

qv::Bitmap qv::DecodeJpegForDisplay(ByteSource& Source, int& Width, int& Height)
{
    return Decode({}, &Source, Width, Height, 0, 0, false, false);
}

std::uint64_t qv::JpegDecodeMemory(std::span<const std::uint8_t> Data, int MinWidth, int MinHeight, bool ReducedScale,
                                   int& DecodedWidth, int& DecodedHeight)
{
    const auto owner = std::make_unique<DecodeState>();
    DecodeState* const s = owner.get();
    s->cinfo.err = jpeg_std_error(&s->error.pub);
    s->error.pub.error_exit = OnJpegError;
    s->error.pub.emit_message = OnJpegMessage;
    s->error.pub.output_message = OnJpegOutput;
    if (setjmp(s->error.jump) != 0)
        return 0;
    Prepare(s, Data, nullptr);
    int width = 0;
    int height = 0;
    const DecodePlan plan = ReadPlan(&s->cinfo, width, height, MinWidth, MinHeight, ReducedScale, true);
    if (plan.refusal != 0)
        return 0;
    DecodedWidth = static_cast<int>(s->cinfo.output_width);
    DecodedHeight = static_cast<int>(s->cinfo.output_height);
    return plan.memory;
}
