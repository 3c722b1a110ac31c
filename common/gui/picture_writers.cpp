// Picture file writers: BMP, raster EPS, PPM, RAW, SGI RGB, TGA and TIFF by
// their byte layouts, JPEG through libjpeg and JPEG 2000 through OpenJPEG.
#include "picture_writers.h"

#include <sys/types.h>

#include <csetjmp>
#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>

#include "file_writer.h"

// Goes into the 80-byte name field of the SGI header: a null pointer counts as an empty name, and
// text beyond 79 characters is cut.
const char *sgi_image_name = "RGB file";

namespace {

// Bound for formats that store sizes or offsets in 32 bits. It is 64-bit itself, so the
// comparisons in picture_size_fits cannot wrap.
constexpr int64_t FOUR_GIB = int64_t(1) << 32;

// Reads row `row` (0 = bottom) of the raw image into `buf` (3 * width bytes).
bool read_raw_row(FILE *raw, int width, int row, unsigned char *buf)
{
    // Rows are stored without padding, so the offset is a plain product, taken in 64 bits: row
    // 100000 of a picture 10000 pixels wide starts at 3000000000, too much for a 32-bit int. Each
    // call seeks for itself, so rows can be read in any order.
    const int64_t bytes = raw_image_bytes(width, 1);
    if (fseeko(raw, off_t(bytes * row), SEEK_SET) != 0) return false;
    return std::fread(buf, 1, size_t(bytes), raw) == size_t(bytes);
}

// Little- and big-endian fields of a header under construction.
struct Header {
    // Bytes are appended one by one, so the layout depends neither on the machine's byte order nor
    // on struct padding. For 0x01020304, le32 appends 04 03 02 01 and be32 appends 01 02 03 04.
    std::vector<unsigned char> b;
    void u8(unsigned v) { b.push_back(static_cast<unsigned char>(v)); }
    void le16(unsigned v) { u8(v & 0xff); u8((v >> 8) & 0xff); }
    void le32(uint32_t v) { le16(v & 0xffff); le16(v >> 16); }
    void be16(unsigned v) { u8((v >> 8) & 0xff); u8(v & 0xff); }
    void be32(uint32_t v) { be16(v >> 16); be16(v & 0xffff); }
    void le16s(std::initializer_list<unsigned> v) { for (unsigned x : v) le16(x); }
    void le32s(std::initializer_list<uint32_t> v) { for (uint32_t x : v) le32(x); }
    void be16s(std::initializer_list<unsigned> v) { for (unsigned x : v) be16(x); }
    void be32s(std::initializer_list<uint32_t> v) { for (uint32_t x : v) be32(x); }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    bool write(FILE *f) const { return std::fwrite(b.data(), 1, b.size(), f) == b.size(); }
};

bool put(FILE *f, const void *data, size_t n) { return std::fwrite(data, 1, n, f) == n; }

// Rows from the bottom (BMP, TGA): blue, green, red per pixel, each row
// padded with zero bytes to `pad_to` bytes.
bool write_bgr_rows(FILE *out, FILE *raw, int width, int height, int pad_to)
{
    const size_t row_bytes = size_t(raw_image_bytes(width, 1));
    // Rounds up to a multiple of pad_to: 5 pixels are 15 bytes, padded to 16 for pad_to 4 and left
    // at 15 for pad_to 1.
    const size_t padded = (row_bytes + pad_to - 1) / pad_to * pad_to;
    // `line` is zeroed once; the loop overwrites just the first row_bytes of it, so the padding
    // stays zero in every row.
    std::vector<unsigned char> row(row_bytes), line(padded, 0);
    for (int y = 0; y < height; ++y) {
        if (!read_raw_row(raw, width, y, row.data())) return false;
        for (size_t i = 0; i < row_bytes; i += 3) {
            line[i] = row[i + 2];
            line[i + 1] = row[i + 1];
            line[i + 2] = row[i];
        }
        if (!put(out, line.data(), padded)) return false;
    }
    return true;
}

// Rows from the top (PPM, RAW, TIFF): red, green, blue as stored.
bool write_rgb_rows_from_top(FILE *out, FILE *raw, int width, int height)
{
    std::vector<unsigned char> row(size_t(raw_image_bytes(width, 1)));
    for (int k = 0; k < height; ++k) {
        // The raw file begins with the bottom row, so k = 0 has to fetch row height - 1.
        if (!read_raw_row(raw, width, height - 1 - k, row.data())) return false;
        if (!put(out, row.data(), row.size())) return false;
    }
    return true;
}

int64_t bmp_pixel_bytes(int width, int height)
{
    // Rows count with their padding to 4 bytes: 5 x 10 pixels take 16 x 10 = 160 bytes.
    return (raw_image_bytes(width, 1) + 3) / 4 * 4 * height;
}

bool write_bmp(FILE *out, FILE *raw, int width, int height)
{
    const int64_t s = bmp_pixel_bytes(width, height);
    Header h;
    h.u8('B');
    h.u8('M');
    // File size, a reserved zero, the offset of the pixels (54 = 14 + 40 header bytes), then the
    // second header's own size, width and height. A positive height declares the rows bottom
    // first, the order write_bgr_rows delivers.
    h.le32s({uint32_t(s + 54), 0, 54, 40, uint32_t(width), uint32_t(height)});
    h.le16s({1, 24});
    h.le32s({0, uint32_t(s), 2952, 2952, 0, 0});
    return h.write(out) && write_bgr_rows(out, raw, width, height, 4);
}

bool write_eps(FILE *out, FILE *raw, int width, int height)
{
    std::fprintf(out, "%%!PS-Adobe-3.0 EPSF-3.0\n");
    std::fprintf(out, "%%%%Creator: crystal suite picture writer\n");
    std::fprintf(out, "%%%%BoundingBox: %d %d %d %d\n", 0, 0, width, height);
    std::fprintf(out, "%%%%LanguageLevel: 2\n");
    std::fprintf(out, "%%%%Pages: 1\n");
    std::fprintf(out, "%%%%DocumentData: Clean7Bit\n");
    // Scales the unit square to one point per pixel, matching the bounding box. The negative
    // height in the image matrix below flips the picture, because its rows are sent from the top.
    std::fprintf(out, "%d %d scale\n", width, height);
    std::fprintf(out, "%d %d 8 [%d 0 0 -%d 0 %d]\n", width, height, width, height, height);
    // The string holds one row of 3 x width bytes. readhexstring skips characters that are not hex
    // digits, so the line breaks in the data do no harm.
    std::fprintf(out, "{currentfile 3 %d mul string readhexstring pop} bind\n", width);
    std::fprintf(out, "false 3 colorimage\n");
    static const char hex[] = "0123456789abcdef";
    std::vector<unsigned char> row(size_t(raw_image_bytes(width, 1)));
    std::string text;
    // The count of characters since the last line break runs on across rows.
    int count = 0;
    for (int k = 0; k < height; ++k) {
        if (!read_raw_row(raw, width, height - 1 - k, row.data())) return false;
        text.clear();
        for (size_t i = 0; i < row.size(); ++i) {
            text.push_back(hex[row[i] >> 4]);
            text.push_back(hex[row[i] & 15]);
            if (i % 3 == 2) {
                count += 6;
                // Twelve pixels fill a line of 72 characters. Narrow pictures break sooner: at
                // width 10 the count reaches 12 after two pixels.
                if (count >= 72 || count >= width) {
                    text.push_back('\n');
                    count = 0;
                }
            }
        }
        if (!put(out, text.data(), text.size())) return false;
    }
    std::fprintf(out, "\n%%%%EOF\n");
    // The fprintf results above are not looked at one by one; the stream's error flag is sticky
    // and covers them all.
    return !std::ferror(out);
}

bool write_ppm(FILE *out, FILE *raw, int width, int height)
{
    // A maximum of 255 means one byte per sample, so the raw rows can follow unchanged.
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    return write_rgb_rows_from_top(out, raw, width, height);
}

bool write_tga(FILE *out, FILE *raw, int width, int height)
{
    Header h;
    h.u8(0);
    h.u8(0);
    // Type 2 is uncompressed true colour. The nine zeros cover the colour map fields and the
    // origin, and the final zero descriptor byte puts the first row at the bottom, as
    // write_bgr_rows sends it.
    h.u8(2);
    h.zeros(9);
    h.le16s({unsigned(width), unsigned(height)});
    h.u8(24);
    h.u8(0);
    return h.write(out) && write_bgr_rows(out, raw, width, height, 1);
}

bool write_sgi(FILE *out, FILE *raw, int width, int height)
{
    Header h;
    // The header must come to exactly 512 bytes: 24 up to the name, 80 for the name, 4 for the
    // next field and 404 of filler. A changed field needs the filler adjusted.
    h.be16(474);
    h.u8(0);
    h.u8(1);
    h.be16s({3, unsigned(width), unsigned(height), 3});
    h.be32s({0, 255, 0});
    char name[80] = {0};
    std::snprintf(name, sizeof name, "%s", sgi_image_name ? sgi_image_name : "");
    h.b.insert(h.b.end(), name, name + sizeof name);
    h.be32(0);
    h.zeros(404);
    if (!h.write(out)) return false;
    std::vector<unsigned char> row(size_t(raw_image_bytes(width, 1)));
    std::vector<unsigned char> plane(static_cast<size_t>(width));
    // The format wants whole colour planes, all red rows first, then green, then blue. The raw
    // file is therefore read three times, which keeps just one row in memory.
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < height; ++y) {
            if (!read_raw_row(raw, width, y, row.data())) return false;
            for (int x = 0; x < width; ++x) plane[size_t(x)] = row[size_t(3 * x + c)];
            if (!put(out, plane.data(), plane.size())) return false;
        }
    }
    return true;
}

bool write_tiff(FILE *out, FILE *raw, int width, int height)
{
    // Size of the pixel data, on which all offsets below rest. The file is an 8-byte header, x
    // bytes of pixels, then the directory at x + 8. The cast relies on picture_size_fits having
    // bounded the size.
    const uint32_t x = uint32_t(raw_image_bytes(width, height));
    Header h;
    h.u8('M');
    h.u8('M');
    h.be16(42);
    h.be32(x + 8);
    if (!h.write(out) || !write_rgb_rows_from_top(out, raw, width, height)) return false;
    Header d;
    // The directory takes 2 + 14 x 12 + 4 = 174 bytes, so the values that do not fit into an entry
    // start at x + 8 + 174 = x + 182. Adding an entry moves that start and every offset pointing
    // behind it.
    d.be16(14);
    auto entry = [&d](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        d.be16(tag);
        d.be16(type);
        d.be32(count);
        // A single 16-bit value sits in the first half of the 4-byte field in this byte order; the
        // second half is filled with zero.
        if (type == 3 && count == 1) {
            d.be16(value);
            d.be16(0);
        } else {
            d.be32(value);
        }
    };
    const unsigned SHORT = 3, LONG = 4;
    const struct {
        unsigned tag, type;
        // Entries must stay in ascending order of tag, as TIFF requires.
        uint32_t count, value;
    } entries[14] = {
        {256, SHORT, 1, uint32_t(width)}, {257, SHORT, 1, uint32_t(height)}, {258, SHORT, 3, x + 182},
        {259, SHORT, 1, 1},               {262, SHORT, 1, 2},                {273, LONG, 1, 8},
        {274, SHORT, 1, 1},               {277, SHORT, 1, 3},                {278, SHORT, 1, uint32_t(height)},
        {279, LONG, 1, x},                {280, SHORT, 3, x + 188},          {281, SHORT, 3, x + 194},
        {284, SHORT, 1, 1},               {339, SHORT, 3, x + 200},
    };
    for (const auto &e : entries) entry(e.tag, e.type, e.count, e.value);
    d.be32(0);
    // Three 16-bit values per group, 6 bytes each, in the order the entries point to them: x +
    // 182, x + 188, x + 194 and x + 200. The file ends at x + 206, the figure picture_size_fits
    // uses.
    for (unsigned v : {8u, 0u, 255u, 1u})
        for (int i = 0; i < 3; ++i) d.be16(v);
    return d.write(out);
}

bool dimensions_usable(int width, int height)
{
    return width > 0 && height > 0;
}

// libjpeg's error exit ends the program; this one returns to the writer.
struct JpegFailure {
    // Must stay the first member: jpeg_failure_exit casts libjpeg's pointer to it back to the
    // whole JpegFailure.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void jpeg_failure_exit(j_common_ptr cinfo)
{
    JpegFailure *f = reinterpret_cast<JpegFailure *>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::fprintf(stderr, "JPEG: %s\n", text);
    // Returns to the setjmp in encode_jpeg. libjpeg does not expect its error exit to return, so
    // the jump cannot be left out.
    std::longjmp(f->jump, 1);
}

// Encodes the raw image into `out`; `row` has room for one raw row. No
// object with a destructor lives in this frame (the error exit jumps here).
bool encode_jpeg(FILE *out, FILE *raw, int width, int height, unsigned char *row)
{
    jpeg_compress_struct cinfo;
    JpegFailure err;
    // The error manager and the jump target are in place before jpeg_create_compress, so that an
    // error raised there already comes back here.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpeg_failure_exit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Reads in_color_space, so that has to be set before; the settings after it override the
    // defaults it fills in.
    jpeg_set_defaults(&cinfo);
    cinfo.smoothing_factor = 1;
    cinfo.write_Adobe_marker = TRUE;
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int k = 0; k < height; ++k) {
        if (!read_raw_row(raw, width, height - 1 - k, row)) {
            // Drops the compressor without finishing the stream, leaving an incomplete picture
            // that the caller must not commit.
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        JSAMPROW r = row;
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// OpenJPEG output stream on a stdio file.
OPJ_SIZE_T opj_file_write(void *buf, OPJ_SIZE_T n, void *user)
{
    size_t w = std::fwrite(buf, 1, n, static_cast<FILE *>(user));
    // OpenJPEG takes a size of -1 as a write error, so a short write stops the encoding.
    return w == n ? n : OPJ_SIZE_T(-1);
}

OPJ_OFF_T opj_file_skip(OPJ_OFF_T n, void *user)
{
    return fseeko(static_cast<FILE *>(user), off_t(n), SEEK_CUR) == 0 ? n : -1;
}

OPJ_BOOL opj_file_seek(OPJ_OFF_T n, void *user)
{
    // The encoder goes back to fill in lengths it knows only after writing the data, so the output
    // must be seekable.
    return fseeko(static_cast<FILE *>(user), off_t(n), SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

void opj_report_error(const char *msg, void *) { std::fprintf(stderr, "JPEG 2000: %s", msg); }
void opj_quiet(const char *, void *) {}

// Encodes the raw image as JP2 into `out`; false with a message on failure.
bool encode_jpeg2000(FILE *out, FILE *raw, int width, int height)
{
    opj_image_cmptparm_t cmpt[3];
    std::memset(cmpt, 0, sizeof cmpt);
    for (auto &c : cmpt) {
        // A step of 1 both ways gives each component the full resolution, with 8-bit unsigned
        // samples.
        c.dx = c.dy = 1;
        c.w = OPJ_UINT32(width);
        c.h = OPJ_UINT32(height);
        c.prec = 8;
        c.sgnd = 0;
    }
    opj_image_t *image = opj_image_create(3, cmpt, OPJ_CLRSPC_SRGB);
    if (!image) {
        std::fprintf(stderr, "error: insufficient memory\n");
        return false;
    }
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    std::vector<unsigned char> row(size_t(raw_image_bytes(width, 1)));
    for (int k = 0; k < height; ++k) {
        if (!read_raw_row(raw, width, height - 1 - k, row.data())) {
            std::fprintf(stderr, "error: cannot load image data\n");
            opj_image_destroy(image);
            return false;
        }
        // Component data runs from the top row down, while row k was fetched from the bottom-up
        // raw file. The whole picture is held in memory as one 32-bit integer per sample, 12 bytes
        // a pixel.
        const size_t base = size_t(k) * size_t(width);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) image->comps[c].data[base + size_t(x)] = row[size_t(3 * x + c)];
    }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;  // lossless
    params.cp_disto_alloc = 1;
    // Turns on the transform across the three colour components, which needs them equal in size,
    // as they are here.
    params.tcp_mct = 1;
    // Each resolution level halves the picture; the smallest side bounds them.
    int levels = 1;
    while (levels < 6 && (std::min(width, height) >> levels) > 0) ++levels;
    // A smallest side of 20 gives 5 levels (20 >> 4 is 1, 20 >> 5 is 0), a side of 1 gives 1, and
    // from 32 upwards the limit of 6 applies.
    params.numresolution = levels;
    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_stream_t *stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    bool ok = codec && stream;
    if (ok) {
        opj_set_error_handler(codec, opj_report_error, nullptr);
        opj_set_warning_handler(codec, opj_quiet, nullptr);
        opj_set_info_handler(codec, opj_quiet, nullptr);
        opj_stream_set_write_function(stream, opj_file_write);
        opj_stream_set_skip_function(stream, opj_file_skip);
        opj_stream_set_seek_function(stream, opj_file_seek);
        // With no free function given, destroying the stream leaves `out` open; it still belongs
        // to the caller.
        opj_stream_set_user_data(stream, out, nullptr);
        // The steps must run in this order, and the chain stops at the first one that fails.
        ok = opj_setup_encoder(codec, &params, image) && opj_start_compress(codec, image, stream) &&
             opj_encode(codec, stream) && opj_end_compress(codec, stream);
        if (!ok) std::fprintf(stderr, "error: cannot encode image\n");
    } else {
        std::fprintf(stderr, "error: insufficient memory\n");
    }
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

}  // namespace

// Has to pass before a writer runs, because the writers cast sizes to the narrower header fields
// without checking again. Zero or negative sides are refused for every format.
bool picture_size_fits(int format, int width, int height)
{
    if (!dimensions_usable(width, height)) return false;
    const bool short_sides = width <= 0xffff && height <= 0xffff;
    switch (format) {
    case PICTURE_BMP:
        // The BMP header stores the whole file size in 32 bits, so pixels and the 54 header bytes
        // must stay below 4 GiB together.
        return bmp_pixel_bytes(width, height) + 54 < FOUR_GIB;
    case PICTURE_TIFF:
        // Width and height are written as 16-bit entries and offsets as 32-bit ones. The 206 is
        // the 8-byte header, the 174-byte directory and 24 bytes of values behind it.
        return short_sides && raw_image_bytes(width, height) + 206 < FOUR_GIB;
    case PICTURE_TGA:
    case PICTURE_SGI:
        return short_sides;
    case PICTURE_JPEG:
        return width <= JPEG_MAX_DIMENSION && height <= JPEG_MAX_DIMENSION;
    case PICTURE_EPS:
    case PICTURE_JPEG2000:
    case PICTURE_PPM:
    case PICTURE_RAW:
        return true;
    default:
        return false;
    }
}

int CreateBMPtemp(FILE *out, FILE *raw, int width, int height)
{
    if (!out || !raw || !picture_size_fits(PICTURE_BMP, width, height)) return -1;
    // Writes to a stream the caller opened and leaves it open; 0 is success, -1 failure.
    return write_bmp(out, raw, width, height) && !std::ferror(out) ? 0 : -1;
}

int WriteBitmap(const char *name, FILE *raw, int width, int height, int format)
{
    // The writer is chosen before any file is opened, so an unknown format, or JPEG, which has its
    // own function, returns without touching the disk.
    bool (*body)(FILE *, FILE *, int, int) = nullptr;
    switch (format) {
    case PICTURE_BMP: body = write_bmp; break;
    case PICTURE_EPS: body = write_eps; break;
    case PICTURE_PPM: body = write_ppm; break;
    case PICTURE_RAW: body = write_rgb_rows_from_top; break;
    case PICTURE_SGI: body = write_sgi; break;
    case PICTURE_TGA: body = write_tga; break;
    case PICTURE_TIFF: body = write_tiff; break;
    default: return -1;
    }
    if (!name || !raw) return -1;
    if (!picture_size_fits(format, width, height)) {
        std::fprintf(stderr, "The picture of %d x %d pixels is too large for this format\n", width, height);
        return -1;
    }
    SafeFileWriter file(name);
    // A failure without a stream error means the raw image ran short, so nothing is committed.
    // When the file could not be opened or written, control goes on to commit, whose result is
    // returned.
    if (file.ok() && !body(file.stream(), raw, width, height) && !std::ferror(file.stream())) {
        std::fprintf(stderr, "The raw image could not be read\n");
        return -1;  // the destructor removes the temporary file
    }
    return file.commit();
}

int write_JPEG_file(const char *name, FILE *raw, int width, int height)
{
    if (!name || !raw) return -1;
    if (!picture_size_fits(PICTURE_JPEG, width, height)) {
        std::fprintf(stderr, "The picture of %d x %d pixels is too large for this format\n", width, height);
        return -1;
    }
    // Allocated here instead of in encode_jpeg, since the longjmp of the error exit would skip a
    // vector's destructor there.
    std::vector<unsigned char> row;
    try {
        row.resize(size_t(raw_image_bytes(width, 1)));
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "Failed to allocate memory for image\n");
        return -1;
    }
    SafeFileWriter file(name);
    // Success and output errors both go on to commit; any other encoding failure leaves before it.
    if (file.ok() && !encode_jpeg(file.stream(), raw, width, height, row.data()) &&
        !std::ferror(file.stream()))
        return -1;  // the destructor removes the temporary file
    return file.commit();
}

int write_JPEG2000_file(const char *name, FILE *raw, int width, int height)
{
    // Failure is 1 here, not -1 as in the other writers; write_picture_file translates it.
    if (!name || !raw || !dimensions_usable(width, height)) return 1;
    std::printf("Convert image file to JPEG2000 format. Working...\n");
    SafeFileWriter file(name);
    if (file.ok()) {
        bool encoded = false;
        try {
            encoded = encode_jpeg2000(file.stream(), raw, width, height);
        } catch (const std::bad_alloc &) {
            std::fprintf(stderr, "error: insufficient memory\n");
        }
        // A failed write is told by the commit below, with its reason.
        if (!encoded && !std::ferror(file.stream())) return 1;
    }
    if (file.commit() != 0) {
        std::fprintf(stderr, "error: cannot close output image file\n");
        return 1;
    }
    std::printf("...................OK!!!\n");
    return 0;
}

// Gives every format the same result convention: 0 on success and nonzero on failure, with -1 for
// an unknown format.
int write_picture_file(int format, const char *name, FILE *raw, int width, int height)
{
    switch (format) {
    case PICTURE_JPEG: return write_JPEG_file(name, raw, width, height);
    case PICTURE_JPEG2000: return write_JPEG2000_file(name, raw, width, height) == 0 ? 0 : -1;
    case PICTURE_BMP:
    case PICTURE_EPS:
    case PICTURE_PPM:
    case PICTURE_RAW:
    case PICTURE_SGI:
    case PICTURE_TGA:
    case PICTURE_TIFF: return WriteBitmap(name, raw, width, height, format);
    default: return -1;
    }
}
