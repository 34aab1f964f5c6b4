// Fonts and text output of the device contexts.
//
// A font description (LogFont) becomes a Qt font with the cell metrics of the classic
// interface: a positive height is the whole cell (ascent + descent), and the width is
// the average character width. Fixed-pitch descriptions with a width draw each
// character in a cell of exactly that width (the glyphs stretched to fit), so that
// texts line up in the program's character grid. Proportional fonts are not stretched
// (stretched outlines lose their weight in monochrome rendering): each character takes its
// advance times the factor between the wanted and the natural average width, and its
// hinted glyph is drawn at natural size and fitted to that share column by column.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Dc.h"
#include "platform/DcPrivate.h"
#include "platform/Encoding.h"
#include "platform/TextsDrawn.h"

namespace zevo::platform {

namespace {

bool HaveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The family of the Tahoma face: the font file of the Windows layer when present.
QString TahomaFamily() {
    static QString family;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const int regular = QFontDatabase::addApplicationFont("/usr/share/wine/fonts/tahoma.ttf");
        QFontDatabase::addApplicationFont("/usr/share/wine/fonts/tahomabd.ttf");
        if (regular >= 0) {
            const QStringList names = QFontDatabase::applicationFontFamilies(regular);
            if (!names.isEmpty()) family = names.front();
        }
        if (family.isEmpty()) family = QStringLiteral("Liberation Sans");
    }
    return family;
}

// Families to try for a face name; the Liberation fonts stand in for the Windows faces.
QStringList FamiliesFor(const std::string& face) {
    const QString name = QString::fromStdString(face);
    const QString lower = name.toLower();
    if (lower == QStringLiteral("courier new") || lower == QStringLiteral("courier"))
        return {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")};
    if (lower == QStringLiteral("arial")) return {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    if (lower == QStringLiteral("times new roman"))
        return {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")};
    if (lower == QStringLiteral("tahoma")) return {TahomaFamily()};
    if (lower == QStringLiteral("system") || name.isEmpty()) return {QStringLiteral("Liberation Sans")};
    return {name, QStringLiteral("Liberation Sans")};
}

// Average character width as the classic font tables define it: lower-case letters
// and the space, weighted by their frequency in English text.
double WeightedAverageWidth(const QFont& font) {
    static constexpr int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                         56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
    const QFontMetricsF m(font);
    double sum = 166.0 * m.horizontalAdvance(QChar(u' '));
    for (int i = 0; i < 26; ++i) sum += kWeights[i] * m.horizontalAdvance(QChar(static_cast<char16_t>(u'a' + i)));
    return sum / 1000.0;
}

uint16_t BigEndian16(const QByteArray& table, int offset) {
    return static_cast<uint16_t>((static_cast<uint8_t>(table[offset]) << 8) | static_cast<uint8_t>(table[offset + 1]));
}

// The character cell of the classic interface in ems: the Windows ascent and descent
// of the face's OS/2 table (Qt may take the typographic ones instead). False when the
// face has no such table.
bool WindowsCellMetrics(const QFont& font, double& ascent, double& descent) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return false;
    const QByteArray head = raw.fontTable("head");
    const QByteArray os2 = raw.fontTable("OS/2");
    if (head.size() < 54 || os2.size() < 78) return false;
    const uint16_t unitsPerEm = BigEndian16(head, 18);
    const uint16_t winAscent = BigEndian16(os2, 74), winDescent = BigEndian16(os2, 76);
    if (unitsPerEm == 0 || winAscent + winDescent == 0) return false;
    ascent = static_cast<double>(winAscent) / unitsPerEm;
    descent = static_cast<double>(winDescent) / unitsPerEm;
    return true;
}

std::unique_ptr<FontInfo> BuildFont(const LogFont& lf) {
    auto info = std::make_unique<FontInfo>();
    QFont f;
    f.setFamilies(FamiliesFor(lf.face));
    f.setStyleStrategy(QFont::NoAntialias);
    f.setKerning(false);
    const int weight = lf.weight <= 0 ? 400 : std::clamp(lf.weight, 100, 900);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.italic != 0);
    f.setUnderline(lf.underline != 0);
    f.setStrikeOut(lf.strikeOut != 0);

    // Metrics at a large reference size give the proportions of the face.
    constexpr int kReference = 256;
    f.setPixelSize(kReference);
    double ascent = 0, descent = 0;
    if (!WindowsCellMetrics(f, ascent, descent)) {
        const QFontMetricsF ref(f);
        ascent = ref.ascent() / kReference;
        descent = ref.descent() / kReference;
    }
    ascent = std::max(ascent, 0.01) * kReference;
    descent = std::max(descent, 0.0) * kReference;
    const int height = lf.height == 0 ? 16 : lf.height;
    int pixelSize;
    if (height > 0) {
        const int cell = std::min(height, 4000);
        pixelSize = static_cast<int>(std::lround(cell * kReference / (ascent + descent)));
        info->ascent = static_cast<int>(std::lround(cell * ascent / (ascent + descent)));
        info->descent = cell - info->ascent;
    } else {
        pixelSize = std::min(-height, 4000);
        info->ascent = static_cast<int>(std::lround(ascent * pixelSize / kReference));
        info->descent = static_cast<int>(std::lround(descent * pixelSize / kReference));
    }
    f.setPixelSize(std::max(pixelSize, 1));
    if (lf.width > 0) {
        const double average = WeightedAverageWidth(f);
        if ((lf.pitchAndFamily & 3) == 1) {
            info->cellWidth = std::min(lf.width, 4000);
            if (average > 0)
                f.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * lf.width / average)), 1, 4000));
        } else if (average > 0) {
            info->advanceScale = std::clamp(lf.width / average, 0.01, 40.0);
        }
    }
    info->font = f;
    return info;
}

}  // namespace

const FontInfo& FontFor(const LogFont& lf) {
    using Key = std::tuple<std::string, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t, uint8_t>;
    static std::map<Key, std::unique_ptr<FontInfo>> cache;
    const Key key{lf.face, lf.height, lf.width, lf.weight, lf.italic, lf.underline, lf.strikeOut, lf.pitchAndFamily};
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, BuildFont(lf)).first;
    return *it->second;
}

namespace {

QString ToQString(const std::string& windowsText) {
    QString s;
    s.reserve(static_cast<qsizetype>(windowsText.size()));
    for (unsigned char c : windowsText) s.append(QChar(static_cast<char16_t>(WindowsToUnicode(c))));
    return s;
}

// The natural left edges of the characters from the start of the text (hinted
// advances, unscaled), and the natural width.
std::vector<int> NaturalPositions(const FontInfo& info, const QString& text, int& advance) {
    std::vector<int> positions(static_cast<size_t>(text.size()));
    if (info.cellWidth > 0) {
        for (size_t i = 0; i < positions.size(); ++i) positions[i] = info.cellWidth * static_cast<int>(i);
        advance = info.cellWidth * static_cast<int>(text.size());
        return positions;
    }
    const QFontMetrics m(info.font);
    advance = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        positions[static_cast<size_t>(i)] = advance;
        advance += m.horizontalAdvance(text[i]);
    }
    return positions;
}

int Scaled(const FontInfo& info, int natural) {
    return info.cellWidth > 0 ? natural : static_cast<int>(std::lround(natural * info.advanceScale));
}

int TextWidth(const FontInfo& info, const QString& text) {
    int advance = 0;
    NaturalPositions(info, text, advance);
    return Scaled(info, advance);
}

// A character drawn alone at natural size: its mask (the glyph at (pad, pad + ascent),
// pad = the cell height) and the mask columns of its ink (-1 for a blank). Kept per font
// and character: the menus draw the same few characters over and over.
struct GlyphMask {
    QImage mask;
    int first = -1, last = -1;
};

const GlyphMask& GlyphMaskFor(const FontInfo& info, QChar ch) {
    static std::map<std::pair<const FontInfo*, char16_t>, GlyphMask> cache;
    const auto key = std::make_pair(&info, ch.unicode());
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const int height = info.ascent + info.descent;
    const int pad = height;
    GlyphMask g;
    g.mask = QImage(std::max(QFontMetrics(info.font).horizontalAdvance(ch), 1) + 2 * pad, height + 2 * pad,
                    QImage::Format_Alpha8);
    if (!g.mask.isNull()) {
        g.mask.fill(0);
        {
            QPainter p(&g.mask);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            p.setFont(info.font);
            p.setPen(QColor(255, 255, 255, 255));
            p.drawText(QPoint(pad, pad + info.ascent), QString(ch));
        }
        for (int c = 0; c < g.mask.width(); ++c)
            for (int row = 0; row < g.mask.height(); ++row)
                if (g.mask.constScanLine(row)[c]) {
                    if (g.first < 0) g.first = c;
                    g.last = c;
                    break;
                }
    }
    return cache.emplace(key, std::move(g)).first->second;
}

// Proportional text narrowed to its width: each character is drawn at natural size into a
// mask of its own and its ink columns are merged into its share of the width (every source
// column ORed into its target, so no stroke is lost; columns matched at their centres). Two
// characters whose ink does not overlap at natural size keep at least one blank column
// between them, so that pairs of upright strokes ("ol", "il": the hinted Tahoma face lets
// their bold glyphs touch) stay two letters: the left one gives up its last column, the
// right one moves right when that is not enough. (left, top) is the device position of
// the text box.
void DrawNarrowedText(PixelWriter& w, const FontInfo& info, const QString& text, const std::vector<int>& natural,
                      int left, int top, uint32_t pixel) {
    const int pad = info.ascent + info.descent;
    const double k = info.advanceScale;
    struct Placed {
        const GlyphMask* glyph;
        int sourceFirst, sourceLast;  // ink columns from the start of the text
        int targetFirst, targetLast;
    };
    std::vector<Placed> glyphs;
    glyphs.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const GlyphMask& mask = GlyphMaskFor(info, text[i]);
        if (mask.first < 0) continue;  // a blank
        Placed g{&mask, 0, 0, 0, 0};
        const int origin = natural[static_cast<size_t>(i)] - pad;
        g.sourceFirst = origin + mask.first;
        g.sourceLast = origin + mask.last;
        g.targetFirst = static_cast<int>(std::floor((g.sourceFirst + 0.5) * k));
        g.targetLast = std::max(g.targetFirst, static_cast<int>(std::floor((g.sourceLast + 0.5) * k)));
        if (!glyphs.empty()) {
            Placed& before = glyphs.back();
            if (g.sourceFirst > before.sourceLast && g.targetFirst < before.targetLast + 2) {
                if (before.targetLast - before.targetFirst >= 2) --before.targetLast;
                if (g.targetFirst < before.targetLast + 2) {
                    const int shift = before.targetLast + 2 - g.targetFirst;
                    g.targetFirst += shift;
                    g.targetLast += shift;
                }
            }
        }
        glyphs.push_back(g);
    }
    for (const Placed& g : glyphs) {
        const GlyphMask& mask = *g.glyph;
        const int sourceSpan = mask.last - mask.first + 1, targetSpan = g.targetLast - g.targetFirst + 1;
        for (int c = mask.first; c <= mask.last; ++c) {
            const int target = g.targetFirst + (2 * (c - mask.first) + 1) * targetSpan / (2 * sourceSpan);
            for (int row = 0; row < mask.mask.height(); ++row)
                if (mask.mask.constScanLine(row)[c]) w.Put(left + target, top + row - pad, pixel);
        }
    }
}

// Proportional text widened to its width: the whole text drawn at natural size into a
// mask whose columns are repeated.
void DrawWidenedText(PixelWriter& w, const FontInfo& info, const QString& text, const std::vector<int>& natural,
                     int advance, int left, int top, uint32_t pixel) {
    const int height = info.ascent + info.descent;
    const int pad = height;
    QImage mask(advance + 2 * pad, height + 2 * pad, QImage::Format_Alpha8);
    if (mask.isNull()) return;
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(info.font);
        p.setPen(QColor(255, 255, 255, 255));
        for (qsizetype i = 0; i < text.size(); ++i)
            p.drawText(QPoint(pad + natural[static_cast<size_t>(i)], pad + info.ascent), QString(text[i]));
    }
    const double k = info.advanceScale;
    const int first = static_cast<int>(std::floor(-pad * k)), last = static_cast<int>(std::ceil((advance + pad) * k));
    for (int d = first; d < last; ++d) {
        const int s = pad + static_cast<int>(std::floor((d + 0.5) / k));
        if (s < 0 || s >= mask.width()) continue;
        for (int row = 0; row < mask.height(); ++row)
            if (mask.constScanLine(row)[s]) w.Put(left + d, top + row - pad, pixel);
    }
}

}  // namespace

bool GetTextExtent(Dc* dc, const std::string& windowsText, int& width, int& height) {
    width = height = 0;
    if (!dc || !HaveGuiApplication()) return false;
    const FontInfo& info = FontFor(dc->font);
    width = TextWidth(info, ToQString(windowsText));
    height = info.ascent + info.descent;
    return true;
}

void TextOut(Dc* dc, int x, int y, const std::string& windowsText) {
    if (!dc || !dc->image || windowsText.empty() || !HaveGuiApplication()) return;
    script::RecordTextDrawn(x, y, windowsText);
    const DeviceRect clip = DrawableRect(*dc);
    if (clip.empty()) return;
    const FontInfo& info = FontFor(dc->font);
    const QString text = ToQString(windowsText);
    int advance = 0;
    const std::vector<int> natural = NaturalPositions(info, text, advance);
    const int width = Scaled(info, advance);
    const int height = info.ascent + info.descent;

    // The text box relative to the reference point, in the text's own direction.
    int left = 0;
    if ((dc->textAlign & TA_CENTER) == TA_CENTER)
        left = -width / 2;
    else if (dc->textAlign & TA_RIGHT)
        left = -width;
    int top = 0;
    if ((dc->textAlign & TA_BASELINE) == TA_BASELINE)
        top = -info.ascent;
    else if (dc->textAlign & TA_BOTTOM)
        top = -height;
    const int baseline = top + info.ascent;

    QTransform toDevice;
    toDevice.translate(static_cast<double>(x) - dc->orgX, static_cast<double>(y) - dc->orgY);
    if (dc->font.escapement != 0) toDevice.rotate(-dc->font.escapement / 10.0);
    const QRect box(left, top, width, height);
    const uint32_t textPixel = ColourToPixel(*dc, dc->textColour);

    if (info.cellWidth == 0 && info.advanceScale != 1.0 && dc->font.escapement == 0) {
        const int64_t boxLeft = static_cast<int64_t>(x) - dc->orgX + left;
        const int64_t boxTop = static_cast<int64_t>(y) - dc->orgY + top;
        if (boxLeft < -(1 << 24) || boxLeft > (1 << 24) || boxTop < -(1 << 24) || boxTop > (1 << 24)) return;
        PixelWriter w(*dc, R2_COPYPEN);
        if (dc->bkMode == OPAQUE) {
            const uint32_t bk = ColourToPixel(*dc, dc->bkColour);
            for (int row = 0; row < height; ++row)
                w.FillSpan(static_cast<int>(boxTop) + row, static_cast<int>(boxLeft), static_cast<int>(boxLeft) + width,
                           bk);
        }
        if (info.advanceScale < 1.0)
            DrawNarrowedText(w, info, text, natural, static_cast<int>(boxLeft), static_cast<int>(boxTop), textPixel);
        else
            DrawWidenedText(w, info, text, natural, advance, static_cast<int>(boxLeft), static_cast<int>(boxTop),
                            textPixel);
        return;
    }

    QPainter p(dc->image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    p.setTransform(toDevice);
    if (dc->bkMode == OPAQUE && width > 0) p.fillRect(box, QColor::fromRgb(ColourToPixel(*dc, dc->bkColour)));
    p.setFont(info.font);
    p.setPen(QColor::fromRgb(textPixel));
    for (qsizetype i = 0; i < text.size(); ++i)
        p.drawText(QPoint(left + Scaled(info, natural[static_cast<size_t>(i)]), baseline), QString(text[i]));
    p.end();

    // Glyphs may reach a little beyond their cells.
    const int margin = height / 2 + 2;
    const QRect device = toDevice.mapRect(box.adjusted(-margin, -margin, margin, margin));
    MarkDirty(*dc, Intersect(clip, DeviceRect{device.left(), device.top(), device.right() + 1, device.bottom() + 1}));
}

}  // namespace zevo::platform
