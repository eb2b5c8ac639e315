// The virtual printer's reading of PCL and ESC/P, and its pages.
#include "pc/host/virtual_printer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pc {
namespace {

// Positions on the paper in 1/10800 inch, a unit that every resolution here divides.
constexpr int64_t UNIT = 10800;
constexpr int64_t A4_WIDTH = 2100, A4_HEIGHT = 2970;  // tenths of a millimetre
constexpr int64_t PAGE_HEIGHT = (A4_HEIGHT * UNIT + 127) / 254;
constexpr uint8_t ESC = 27;

struct Mode {
    int dpi;         // columns per inch
    int needle_dpi;  // needles per inch down the column
    int bytes;       // bytes a column
};

// ESC/P bit-image modes; dpi 0: not known.
Mode esc_p_mode(int m) {
    static const int EIGHT[] = {60, 120, 120, 240, 80, 72, 90, 144};
    if (m >= 0 && m < 8) return {EIGHT[m], 72, 1};
    if (m >= 16 && m < 24) return {EIGHT[m - 16], 144, 2};
    switch (m) {
    case 32: return {60, 180, 3};
    case 33: return {120, 180, 3};
    case 38: return {90, 180, 3};
    case 39: return {180, 180, 3};
    case 40: return {360, 180, 3};
    default: return {0, 0, 0};
    }
}

bool pcl_resolution(int64_t dpi) {
    return dpi == 75 || dpi == 100 || dpi == 150 || dpi == 200 || dpi == 300 || dpi == 600;
}

class VirtualPrinter : public Printer {
public:
    VirtualPrinter(const std::string& what, PageOut out) : out_(std::move(out)), fault_(what) {}
    ~VirtualPrinter() override { eject(); }

    void write(const uint8_t* bytes, size_t length) override {
        pending_.insert(pending_.end(), bytes, bytes + length);
        size_t at = 0;
        while (at < pending_.size()) {
            const size_t used = command(pending_.data() + at, pending_.size() - at);
            if (used == 0) break;  // the rest of the command has not come yet
            at += used;
        }
        pending_.erase(pending_.begin(), pending_.begin() + long(at));
    }

    std::string end_printout() override {
        if (touched_) put_out(false);
        return fault_.take();
    }

private:
    PageOut out_;
    PrintoutFault fault_;
    std::vector<uint8_t> pending_;
    Page page_;
    bool touched_ = false;
    int64_t x_ = 0, y_ = 0;
    int raster_dpi_ = 75;
    int spacing_n_ = -1;             // ESC 3 n, or -1 for spacing_ (ESC 0, ESC 2, ESC @)
    int64_t spacing_ = UNIT / 6;
    bool eight_needles_ = false;     // the last bit image had 8 or 16 needles: 1/216 steps

    int64_t step(int n) const { return n * (eight_needles_ ? UNIT / 216 : UNIT / 180); }
    int64_t line_spacing() const { return spacing_n_ >= 0 ? step(spacing_n_) : spacing_; }

    void put_out(bool complete) {
        const std::string why = out_(page_, complete);
        if (!why.empty()) fault_.fail(why);
    }

    void eject() {
        if (touched_) put_out(true);
        touched_ = false;
    }

    // The page the next image goes on; an image below its bottom starts the next one.
    void prepare(int dpi) {
        while (y_ >= PAGE_HEIGHT) {
            eject();
            y_ -= PAGE_HEIGHT;
        }
        if (touched_) return;
        touched_ = true;
        page_.dpi = dpi;
        page_.width = int((A4_WIDTH * dpi + 127) / 254);
        page_.height = int((A4_HEIGHT * dpi + 127) / 254);
        page_.stride = (page_.width + 7) / 8;
        page_.bits.assign(size_t(page_.stride) * page_.height, 0);
    }

    // A dot w x h units large at (x, y): the page's pixels it covers, at least one.
    void dot(int64_t x, int64_t y, int64_t w, int64_t h) {
        const int64_t r = page_.dpi;
        const int64_t x0 = x * r / UNIT, y0 = y * r / UNIT;
        const int64_t x1 = std::max(x0 + 1, (x + w) * r / UNIT), y1 = std::max(y0 + 1, (y + h) * r / UNIT);
        for (int64_t py = y0; py < y1 && py < page_.height; ++py)
            for (int64_t px = x0; px < x1 && px < page_.width; ++px)
                page_.bits[size_t(py) * page_.stride + size_t(px / 8)] |= uint8_t(0x80 >> (px % 8));
    }

    void raster_row(const uint8_t* data, int64_t length) {
        prepare(300);
        const int64_t w = UNIT / raster_dpi_;
        for (int64_t i = 0; i < length * 8; ++i)
            if (data[i / 8] & (0x80 >> (i % 8))) dot(i * w, y_, w, w);
        y_ += w;
    }

    void bit_image(const Mode& mode, const uint8_t* data, int64_t columns) {
        prepare(360);
        eight_needles_ = mode.bytes < 3;
        const int64_t w = UNIT / mode.dpi, h = UNIT / mode.needle_dpi;
        for (int64_t c = 0; c < columns; ++c)
            for (int j = 0; j < mode.bytes * 8; ++j)
                if (data[c * mode.bytes + j / 8] & (0x80 >> (j % 8))) dot(x_ + c * w, y_ + j * h, w, h);
        x_ += columns * w;
    }

    // Bytes of the command at `p` (n of them there), 0 when it is not complete yet.
    size_t command(const uint8_t* p, size_t n) {
        switch (p[0]) {
        case ESC: return n < 2 ? 0 : escape(p, n);
        case 10:
            y_ += line_spacing();
            x_ = 0;
            return 1;
        case 12:
            eject();
            x_ = y_ = 0;
            return 1;
        case 13:
            x_ = 0;
            return 1;
        default: return 1;  // text and other controls: not printed
        }
    }

    size_t escape(const uint8_t* p, size_t n) {
        const uint8_t c = p[1];
        switch (c) {
        case '*':
            if (n < 3) return 0;
            if (p[2] >= 0x60 && p[2] <= 0x7E) return pcl(p, n, 3, p[2]);
            return n < 5 ? 0 : image(esc_p_mode(p[2]), p, n, 5, p[3] | p[4] << 8);
        case 'K': case 'L': case 'Y': case 'Z': {  // the 8-needle modes 0 to 3
            const int m = c == 'K' ? 0 : c == 'L' ? 1 : c == 'Y' ? 2 : 3;
            return n < 4 ? 0 : image(esc_p_mode(m), p, n, 4, p[2] | p[3] << 8);
        }
        case '3':
            if (n < 3) return 0;
            spacing_n_ = p[2];
            return 3;
        case 'J':
            if (n < 3) return 0;
            y_ += step(p[2]);
            return 3;
        case '0': spacing_n_ = -1, spacing_ = UNIT / 8; return 2;
        case '2': spacing_n_ = -1, spacing_ = UNIT / 6; return 2;
        case '@': spacing_n_ = -1, spacing_ = UNIT / 6; return 2;
        default: break;
        }
        // ESC/P commands with one parameter byte.
        if (c != 0 && std::strchr("!-ACNQRSUWklpqrtwx", c)) return n < 3 ? 0 : 3;
        if (c >= 0x21 && c <= 0x2F) {
            if (n < 3) return 0;
            if (p[2] >= 0x60 && p[2] <= 0x7E) return pcl(p, n, 3, p[2]);
            if ((p[2] >= '0' && p[2] <= '9') || p[2] == '-' || p[2] == '+' || p[2] == '.') return pcl(p, n, 2, 0);
            // ESC/P2 ESC ( c nL nH and its nL + 256 nH bytes.
            if (n < 5) return 0;
            const size_t length = 5 + size_t(p[3] | p[4] << 8);
            return n < length ? 0 : length;
        }
        return 2;
    }

    // Bit-image data of `columns` columns after a header of `head` bytes.
    size_t image(const Mode& mode, const uint8_t* p, size_t n, size_t head, int64_t columns) {
        const size_t length = head + size_t(columns) * (mode.bytes ? mode.bytes : 1);
        if (n < length) return 0;
        if (mode.dpi) bit_image(mode, p + head, columns);
        return length;
    }

    // A PCL parameterized command from `at`: values with their parameter characters, the
    // last in upper case; a W takes as many data bytes as its value says.
    size_t pcl(const uint8_t* p, size_t n, size_t at, uint8_t group) {
        for (;;) {
            int64_t value = 0;
            while (at < n && ((p[at] >= '0' && p[at] <= '9') || p[at] == '+' || p[at] == '-' || p[at] == '.')) {
                if (p[at] >= '0' && p[at] <= '9' && value < 100000000) value = value * 10 + (p[at] - '0');
                ++at;
            }
            if (at >= n) return 0;
            const uint8_t t = p[at++];
            const bool last = t >= 0x40 && t <= 0x5E;
            if (!last && !(t >= 0x60 && t <= 0x7E)) return at - 1;  // not PCL: skipped up to here
            const uint8_t parameter = last ? t : uint8_t(t - 32);
            if (parameter == 'W') {
                if (n - at < size_t(value)) return 0;
                if (p[1] == '*' && group == 'b') raster_row(p + at, value);
                at += size_t(value);
            } else if (p[1] == '*' && group == 't' && parameter == 'R' && pcl_resolution(value)) {
                raster_dpi_ = int(value);
            }
            if (last) return at;
        }
    }
};

}  // namespace

std::unique_ptr<Printer> make_virtual_printer(const std::string& what, PageOut out) {
    return std::make_unique<VirtualPrinter>(what, std::move(out));
}

}  // namespace pc
