/*
 * Converts between an outline and the text of an EPS drawing. For reading, CEpsPathReader skips
 * the header and prolog, stacks numbers, and lets one-letter operators turn them into nodes of a
 * working path, which joins the result only when a painting operator follows. For writing,
 * WriteEpsStream walks the nodes of one master and emits the same operators between a fixed prolog
 * and ending. Reading multiplies coordinates by ten, while writing emits the stored units
 * unchanged. Failures are reported through IoStatus with a null or zero result.
 */
#include "eps/epsfile.h"

#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "base/safesave.h"
#include "eps/pstokenizer.h"
#include "geometry/sinks.h"
#include "model/errors.h"

namespace morvane {

namespace {

// ---- Reading ----

constexpr size_t kNumberStackSize = 100;

// Builds the outline of a drawing from its path operators.
class CEpsPathReader {
public:
    CEpsPathReader(std::span<const uint8_t> bytes, int32_t masters)
        : tokens_(bytes), masters_(masters), path_(masters), result_(std::make_unique<COutline>(masters))
    {
    }

    std::unique_ptr<COutline> Read(IoStatus& status);

private:
    // Returns false in every case, so a caller can record the error and leave in one statement.
    // The position stored is the start of the token last read.
    bool Fail(std::string why, IoOutcome outcome = IoOutcome::BadValue)
    {
        status_ = IoStatus::Failure(outcome, std::move(why), static_cast<int64_t>(tokens_.TokenStart()));
        return false;
    }
    // Takes count numbers from the top of the stack, in the order pushed, as
    // tenfold 16-bit coordinates; one that does not fit is taken as 0 and
    // noted in outOfRange_.
    bool Pop(size_t count, IntPoint* points, std::string_view op);
    bool Operator(char op);
    bool AppendNode(uint16_t header, const IntPoint* points, int32_t count);

    CPSTokenizer tokens_;
    int32_t masters_;
    // The path being built; it moves to result_ when painted and is dropped if it never is.
    COutline path_;
    std::unique_ptr<COutline> result_;
    // Numbers waiting for an operator, at most kNumberStackSize of them.
    std::vector<double> stack_;
    // End point of the last node appended, which the v operator reuses as its first control point.
    IntPoint current_;
    // Only decides which error is given when no path was found.
    bool sawLongOperators_ = false;
    // The first coordinate of the current path that does not fit 16 bits.
    std::optional<IoStatus> outOfRange_;
    IoStatus status_;
};

std::string NumberText(double v)
{
    // to_chars gives the shortest text that reads back as the same double, independent of locale
    // and at most 24 characters long.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool CEpsPathReader::Pop(size_t count, IntPoint* points, std::string_view op)
{
    if (stack_.size() < count) {
        return Fail(std::string("the operator ").append(op).append(" needs ").append(std::to_string(count)).append(
            " numbers"));
    }
    // Counting from the end leaves earlier numbers alone: with five on the stack and a count of 2,
    // items 3 and 4 are taken and three remain.
    const size_t first = stack_.size() - count;
    for (size_t i = 0; i < count; ++i) {
        const double v = stack_[first + i];
        // The drawing's units times ten, halves rounded down.
        const double tenfold = std::ceil(v * 10.0 - 0.5);
        // With the rounding above, 1.25 becomes ceil(12.0) = 12 and 1.26 becomes ceil(12.1) = 13,
        // while -1.25 becomes -13.
        int32_t c = 0;
        if (tenfold >= -32768.0 && tenfold <= 32767.0) {
            c = static_cast<int32_t>(tenfold);
        } else if (!outOfRange_) {
            // Refused only when the path is painted: drawings place unpainted
            // marks far outside the page.
            outOfRange_ = IoStatus::Failure(
                IoOutcome::OutOfRange,
                std::string("the coordinate ")
                    .append(NumberText(v))
                    .append(" is too large (coordinates times ten must lie between -32768 and 32767)"),
                static_cast<int64_t>(tokens_.TokenStart()));
        }
        // Numbers alternate x and y, so each pair fills one point.
        if (i % 2 == 0) points[i / 2].x = c;
        else points[i / 2].y = c;
    }
    stack_.resize(first);
    return true;
}

bool CEpsPathReader::AppendNode(uint16_t header, const IntPoint* points, int32_t count)
{
    // The type is masked out because the header may carry the smooth mark. Painting empties path_,
    // so the next path must begin with a move of its own.
    if ((header & NODE_TYPE_MASK) != NODE_MOVE && path_.NodeCount() == 0)
        return Fail("a path segment comes before the path's first move");
    NodeBuffer buffer;
    OutlineNode* node = buffer.Set(header, masters_);
    // Narrowing loses nothing, since Pop lets through only values that fit 16 bits.
    for (int32_t j = 0; j < count; ++j) node->Point(j, 0, masters_) = NarrowPoint(points[j]);
    if (!path_.AppendNode(node)) return Fail("out of memory", IoOutcome::NoMemory);
    // Relies on every caller putting the end point first, ahead of the control points.
    current_ = points[0];
    return true;
}

bool CEpsPathReader::Operator(char op)
{
    // Upper and lower case draw the same segment; the lower-case letter also marks the node
    // smooth.
    const bool lower = op >= 'a' && op <= 'z';
    const uint16_t smooth = lower ? NODE_SMOOTH : 0;
    const std::string_view name(&op, 1);
    IntPoint p[3];
    switch (op) {
    case 'm':
        return Pop(2, p, name) && AppendNode(NODE_MOVE, p, 1);
    case 'l':
    case 'L':
        return Pop(2, p, name) && AppendNode(NODE_LINE | smooth, p, 1);
    case 'c':
    case 'C': {
        IntPoint q[3];
        if (!Pop(6, q, name)) return false;
        // The file gives both control points and then the end, but a node stores the end first. So
        // "10 20 30 40 50 60 c" yields (500,600), (100,200), (300,400).
        p[0] = q[2], p[1] = q[0], p[2] = q[1];
        return AppendNode(NODE_CURVE | smooth, p, 3);
    }
    case 'v':
    case 'V': {
        IntPoint q[2];
        if (!Pop(4, q, name)) return false;
        // Only the second control point and the end are given; the first control point coincides
        // with where the path stands now.
        p[0] = q[1], p[1] = current_, p[2] = q[0];
        return AppendNode(NODE_CURVE | smooth, p, 3);
    }
    case 'y':
    case 'Y': {
        IntPoint q[2];
        if (!Pop(4, q, name)) return false;
        // The mirror case of v: the second control point coincides with the end point.
        p[0] = q[1], p[1] = q[0], p[2] = q[1];
        return AppendNode(NODE_CURVE | smooth, p, 3);
    }
    case 'f': case 'F': case 's': case 'S': case 'b': case 'B':
        // The stored status is returned as it is, so the error points at the offending coordinate
        // and not at the painting operator.
        if (outOfRange_) {
            status_ = *outOfRange_;
            return false;
        }
        // Filling and stroking count alike, as only the geometry is kept. Painting an empty path
        // is accepted and adds nothing.
        if (path_.NodeCount() > 0 && result_->AppendNodesFrom(path_, 0, path_.NodeCount()) != path_.NodeCount())
            return Fail("out of memory", IoOutcome::NoMemory);
        path_.Clear();
        return true;
    case '*':
        // Discards the path unpainted, along with any range error it caused, so far-off marks do
        // not make a later painted path fail.
        path_.Clear();
        outOfRange_.reset();
        return true;
    default:
        // Other one-letter operators have no effect on the outline, but their operands must go, or
        // they would linger beneath the next operator's numbers.
        stack_.clear();
        return true;
    }
}

std::unique_ptr<COutline> CEpsPathReader::Read(IoStatus& status)
{
    std::string token;
    if (!tokens_.FindText("%!PS")) {
        status = IoStatus::Failure(IoOutcome::NotAFont, "not a PostScript file: no \"%!PS\" header");
        return nullptr;
    }
    // Comment tokens come without their first percent sign, hence "!PS-Adobe-" here and
    // "%EndProlog" below for "%%EndProlog".
    if (tokens_.NextToken(token) != PS_TOKEN_COMMENT || !StartsWithNoCase(token, "!PS-Adobe-")) {
        status = IoStatus::Failure(IoOutcome::NotAFont, "the header does not begin with \"%!PS-Adobe-\"", 0);
        return nullptr;
    }
    // The prolog defines procedures whose names and bodies would otherwise be taken for drawing
    // operators.
    if (!tokens_.SkipToToken(PS_TOKEN_COMMENT, "%EndProlog")) {
        status = tokens_.ReachedEnd()
                     ? IoStatus::Failure(IoOutcome::Truncated, "no \"%%EndProlog\" comment ends the prolog")
                     : IoStatus::Failure(IoOutcome::BadValue,
                                         "the prolog cannot be read on from here (a string or number that does not "
                                         "end), so no \"%%EndProlog\" comment is found",
                                         static_cast<int64_t>(tokens_.TokenStart()));
        return nullptr;
    }

    bool done = false;
    bool ok = true;
    while (ok && !done) {
        const uint32_t kind = tokens_.NextToken(token);
        switch (kind) {
        case PS_TOKEN_END:
            // The end token also stands for text that cannot be read; only ReachedEnd tells a
            // normal end from that error.
            if (!tokens_.ReachedEnd()) ok = Fail(std::string("unreadable token \"").append(token).append("\""));
            done = true;
            break;
        case PS_TOKEN_INTEGER:
        case PS_TOKEN_REAL:
            // Numbers beyond the hundredth are dropped without an error.
            if (stack_.size() < kNumberStackSize) stack_.push_back(tokens_.DoubleValue());
            break;
        case PS_TOKEN_COMMENT:
            if (EqualNoCase(token, "%BeginSetup")) {
                // Setup code is passed over whole, like the prolog, so nothing in it reaches the
                // number stack or the path.
                if (!tokens_.SkipToToken(PS_TOKEN_COMMENT, "%EndSetup"))
                    ok = Fail("\"%%BeginSetup\" has no \"%%EndSetup\"", IoOutcome::Truncated);
            } else if (EqualNoCase(token, "%Trailer")) {
                done = true;
            }
            break;
        case PS_TOKEN_WORD:
        case PS_TOKEN_NAME:
            if (token.size() == 1) {
                ok = Operator(token[0]);
            } else {
                if (token == "moveto" || token == "lineto" || token == "curveto") sawLongOperators_ = true;
                // Longer words are not carried out; clearing keeps their operands from reaching a
                // later operator.
                stack_.clear();
            }
            break;
        default:
            break;
        }
    }
    if (!ok) {
        status = status_;
        return nullptr;
    }
    // Tests the result and not path_, so a drawing whose paths were never painted counts as empty.
    if (result_->NodeCount() == 0) {
        status = IoStatus::Failure(sawLongOperators_ ? IoOutcome::Unsupported : IoOutcome::Missing,
                                   sawLongOperators_
                                       ? "the drawing uses moveto, lineto and curveto; only paths of the one-letter "
                                         "operators m, l, c (as Illustrator writes them) can be read"
                                       : "the drawing has no filled or stroked path");
        return nullptr;
    }
    status = IoStatus::Success();
    // Hands over the member itself, so a reader serves for one Read only.
    return std::move(result_);
}

// ---- Writing ----

void AppendNumber(std::string& out, int32_t v)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendPoint(std::string& out, ShortPoint p)
{
    // Each number is followed by a space, so another point or an operator can be appended
    // directly.
    AppendNumber(out, p.x);
    out.push_back(' ');
    AppendNumber(out, p.y);
    out.push_back(' ');
}

// Defines the letters for a PostScript interpreter, which draws smooth and corner segments alike.
// Here f merely closes a contour; the single fill comes with *U at the end, so all contours are
// filled together and inner ones can cut holes. The setup section leaves the dictionary open for
// the drawing.
constexpr const char* kEpsProlog =
    "%%EndComments\n"
    "%%BeginProlog\n"
    "/Vantile 24 dict def Vantile begin\n"
    "/Version 0 def\n"
    "/bd {bind def} def\n"
    "/n {newpath} bd\n"
    "/c {curveto} bd\n"
    "/C {curveto} bd\n"
    "/L {lineto} bd\n"
    "/l {lineto} bd\n"
    "/m {moveto} bd\n"
    "/f {closepath} bd\n"
    "/*u { } bd\n"
    "/*U { fill} bd\n"
    "/A {pop} bd\n"
    "/O {pop} bd\n"
    "/D {pop} bd\n"
    "/g {setgray} bd\n"
    "end\n"
    "%%EndProlog\n"
    "%%BeginSetup\n"
    "Vantile begin\n"
    "n\n"
    "%%EndSetup\n"
    "0 A  *u 0 O 0 g\n"
    "0 D\n";

// Fills the collected contours, shows the page, and closes the dictionary that the setup section
// opened.
constexpr const char* kEpsEnd =
    "*U\n"
    "%%PageTrailer\n"
    "showpage\n"
    "%%Trailer\n"
    "end\n"
    "%%EOF\n";

int32_t WriteFailure(IoStatus* status, IoOutcome outcome, std::string why)
{
    if (status) *status = IoStatus::Failure(outcome, std::move(why));
    return 0;
}

}  // namespace

std::unique_ptr<COutline> ReadEpsStream(std::span<const uint8_t> bytes, int32_t masters, IoStatus* status)
{
    IoStatus local;
    IoStatus& s = status ? *status : local;
    // Checked before the reader exists, because its constructor already builds two outlines with
    // this count.
    if (masters < 1 || masters > kMaxMasters) {
        s = IoStatus::Failure(IoOutcome::OutOfRange, "the master count must lie between 1 and 16");
        return nullptr;
    }
    // The reader is constructed inside the block too, so a failed allocation there also ends as a
    // status and not as an exception.
    try {
        CEpsPathReader reader(bytes, masters);
        return reader.Read(s);
    } catch (const GeomError&) {
        s = IoStatus::Failure(IoOutcome::NoMemory, "out of memory");
    } catch (const std::bad_alloc&) {
        s = IoStatus::Failure(IoOutcome::NoMemory, "out of memory");
    }
    return nullptr;
}

std::unique_ptr<COutline> ReadEpsFile(const std::string& path, int32_t masters, IoStatus* status)
{
    std::vector<uint8_t> bytes;
    IoStatus read = ReadWholeFile(path, bytes);
    if (!read.Ok()) {
        if (status) *status = std::move(read);
        return nullptr;
    }
    return ReadEpsStream(bytes, masters, status);
}

int32_t WriteEpsStream(std::string& out, const COutline* glyph, int32_t master, IoStatus* status)
{
    if (!glyph || glyph->NodeCount() == 0) return WriteFailure(status, IoOutcome::Missing, "the glyph has no outline");
    if (master < 0 || master >= glyph->MasterCount())
        return WriteFailure(status, IoOutcome::OutOfRange, "the glyph has no master " + std::to_string(master));

    // Quadratic runs become cubic curves in a one-master copy; an outline of
    // lines and cubic curves is written as it stands, so its smooth marks
    // (the l and c operators) are kept.
    const COutline* source = glyph;
    // Index of the master to write within source, which differs from the caller's once a converted
    // copy is used.
    int32_t sourceMaster = master;
    COutline cubic;
    if (glyph->HasQuadraticNodes()) {
        try {
            RebuildOutline(*glyph, master, OutlineFilter::kCubic, cubic);
        } catch (const GeomError&) {
            return WriteFailure(status, IoOutcome::Unsupported,
                                "the glyph's quadratic curves cannot be converted to cubic curves");
        } catch (const std::bad_alloc&) {
            return WriteFailure(status, IoOutcome::NoMemory, "out of memory");
        }
        source = &cubic;
        // The copy holds just the chosen master, so asking for master 2 of a quadratic glyph means
        // reading master 0 from here on.
        sourceMaster = 0;
    }
    const int32_t masters = source->MasterCount();
    const OutlineNode* first = source->NodeAt(0);
    // Without a leading move the first segment would have no current point to start from.
    if (!first || !first->IsMove())
        return WriteFailure(status, IoOutcome::BadValue, "the glyph's outline does not start with a move");

    ShortBox box;
    source->GetPointBounds(box, sourceMaster);

    // The text is gathered locally and appended to out only when complete, so a failure above
    // leaves out untouched and earlier content in it is kept.
    std::string text;
    text.append("%!PS-Adobe-3.0\n%%Creator: Vantile\n%%Title:\n%%CreationDate: Fri Jun 23 18:43:07 1995\n");
    text.append("%%BoundingBox: ");
    AppendNumber(text, box.xMin);
    text.push_back(' ');
    AppendNumber(text, box.yMin);
    text.push_back(' ');
    AppendNumber(text, box.xMax);
    text.push_back(' ');
    AppendNumber(text, box.yMax);
    text.push_back('\n');
    text.append(kEpsProlog);

    // Segments since the last move, so that a move with nothing after it is not closed.
    int32_t segments = 0;
    const OutlineNode* node = first;
    // Node size depends on the master count, so stepping must use that of source and not of the
    // original glyph.
    for (int32_t i = 0; i < source->NodeCount(); ++i, node = node->Next(masters)) {
        const bool smooth = (node->header & NODE_SMOOTH) != 0;
        switch (node->Type()) {
        case NODE_MOVE:
            // A new move closes the contour before it: a triangle of a move and three lines
            // followed by another move gives m, L, L, L, f, 1 D, m. The prolog makes D discard its
            // number.
            if (segments > 0) text.append("f\n1 D\n");
            AppendPoint(text, node->Point(0, sourceMaster, masters));
            text.append("m\n");
            segments = 0;
            break;
        case NODE_LINE:
            AppendPoint(text, node->Point(0, sourceMaster, masters));
            text.append(smooth ? "l\n" : "L\n");
            ++segments;
            break;
        case NODE_CURVE:
            // Control points go out before the end point, undoing the reordering that the reader
            // does for c.
            AppendPoint(text, node->Point(1, sourceMaster, masters));
            AppendPoint(text, node->Point(2, sourceMaster, masters));
            AppendPoint(text, node->Point(0, sourceMaster, masters));
            text.append(smooth ? "c\n" : "C\n");
            ++segments;
            break;
        default:
            break;
        }
    }
    // No move follows the last contour, so it is closed here.
    if (segments > 0) text.append("f\n");
    text.append(kEpsEnd);
    out.append(text);
    if (status) *status = IoStatus::Success();
    return 1;
}

IoStatus WriteEpsFile(const std::string& path, const COutline* glyph, int32_t master)
{
    std::string text;
    IoStatus status;
    // The whole text exists before the file is touched, so a glyph that cannot be written leaves
    // the file as it was.
    if (!WriteEpsStream(text, glyph, master, &status)) return status;
    return WriteFileSafely(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace morvane
