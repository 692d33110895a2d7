/*
 * Shows a sample string set in a font and lets the user edit side bearings, advance widths, pair
 * kerning and underline values in it. Sample texts come from a text file through plain helper
 * functions that report whatever they cut or left out. The bar copies a values struct to and from
 * its controls, and the window compares that struct with the pane's current record to find out
 * what was edited. An edit goes into the font, is announced to the main frame, and the pane is
 * then laid out again before the fields are refilled. Messages about changes made elsewhere lead
 * back through the same refresh, and the last class adds dropping glyph cells and hiding instead
 * of closing.
 */
#include "metricswindow/metricswindow.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/safesave.h"
#include "geometry/transform.h"
#include "metricswindow/autospacing/autospacingcommands.h"
#include "model/font.h"
#include "model/fontutil.h"
#include "model/glyph.h"
#include "model/programfolder.h"
#include "platform/modal.h"
#include "shell/documentfont.h"
#include "shell/messages.h"

namespace morvane {

namespace {

// The order is the mode numbering: the index chosen in the list is passed to SetMode as it is, and
// ToControls selects an entry by the mode value.
const char* const kModeNames[] = {"Preview", "Metrics", "Kerning"};
constexpr const char* kSampleFilter = "Sample text files (*.txt)";
constexpr const char* kUnnamedFont = "unnamed font";

// The commands of the window: id, text, and whether it is the window's own
// (the others are added by AddCommand where they are written).
struct CommandText {
    uint32_t id;
    const char* text;
};
const CommandText kCommandTexts[] = {
    {ID_METRICS_PREVIEW, "&Preview"},          {ID_METRICS_EDIT_METRICS, "Edit &Metrics"},
    {ID_METRICS_EDIT_KERNING, "Edit &Kerning"}, {ID_METRICS_NEXT, "Ne&xt Symbol"},
    {ID_METRICS_PREV, "Pr&ev Symbol"},          {ID_METRICS_NEXT_ALT, "Ne&xt Symbol"},
    {ID_METRICS_PREV_ALT, "Pr&ev Symbol"},      {ID_METRICS_OPEN, "&Open Metrics"},
    {ID_METRICS_SAVE, "&Save Metrics"},         {ID_METRICS_PRINT, "Print"},
    {ID_METRICS_QUICK_SAVE, "Quick Save"},      {ID_METRICS_QUICK_OPEN, "Quick Open"},
    {ID_METRICS_AUTO, "&Auto"},                 {ID_METRICS_RESET_KERNING, "&Reset Kerning"},
    {ID_METRICS_CANCEL, "Cancel"},
};

// The tool bar along the bottom; 0 is a separator.
const uint32_t kToolBar[] = {ID_METRICS_OPEN,  ID_METRICS_SAVE,           0, ID_METRICS_QUICK_SAVE,
                             ID_METRICS_QUICK_OPEN, 0, ID_METRICS_AUTO, ID_METRICS_RESET_KERNING,
                             0, ID_METRICS_PREV, ID_METRICS_NEXT};

// Gives an empty string for an id that is not in the table, so a button added to kToolBar needs an
// entry there to get a text.
std::string TextOf(uint32_t id)
{
    for (const CommandText& c : kCommandTexts)
        if (c.id == id)
            return c.text;
    return {};
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// kNoOutlineBearing is a marker and not a distance, so it must not enter any arithmetic. Test a
// bearing here before subtracting it or showing it.
bool KnownBearing(int32_t bearing) { return bearing != kNoOutlineBearing; }

}  // namespace

// --- Sample texts ---------------------------------------------------------------

std::vector<std::string> ParseSampleTextLines(std::string_view bytes, SampleTextReport* report)
{
    // Counts are gathered in a local report, so the loop needs no null test and the caller's old
    // contents are replaced as a whole at the end.
    SampleTextReport seen;
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        // Either character ends a line. For "A\r\nB" the first line ends at the \r, and the \n
        // that is left then yields an empty line, which is skipped. Without a further line end the
        // search gives npos, which the min turns into the rest of the text.
        const size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
        std::string_view line = bytes.substr(0, end);
        // Steps over the line end as well. On a last line with no line end, end + 1 would lie one
        // past the text, and remove_prefix must not be given more than the size.
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        // Blank lines are dropped without being counted, so they neither use up the line limit nor
        // show in the report.
        if (line.empty())
            continue;
        // This test comes before the length test, so a long line past the limit counts as left out
        // and not also as cut. The loop goes on to the end of the text only to get the full count.
        if (lines.size() == kSampleTextMaxLines) {
            ++seen.linesLeftOut;
            continue;
        }
        if (line.size() > kSampleTextLineLength) {
            ++seen.linesCut;
            line = line.substr(0, kSampleTextLineLength);
        }
        lines.emplace_back(line);
    }
    if (report != nullptr)
        *report = seen;
    return lines;
}

// Returns nothing when the read fails, with the reason in failure and the report left untouched. A
// file longer than the byte limit is no failure: its start is parsed and restNotRead is set.
std::optional<std::vector<std::string>> ReadSampleTextFile(const std::string& path, SampleTextReport* report,
                                                          IoStatus* failure)
{
    std::vector<uint8_t> bytes;
    bool more = false;
    const IoStatus status = ReadFileStart(path, kSampleTextMaxBytes, bytes, &more);
    if (failure != nullptr)
        *failure = status;
    if (!status.Ok())
        return std::nullopt;
    std::vector<std::string> lines =
        ParseSampleTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), report);
    // Has to follow the parse, which overwrites the whole report and would wipe a flag set
    // earlier.
    if (report != nullptr)
        report->restNotRead = more;
    return lines;
}

// Builds one sentence out of the clauses that apply, and gives an empty string when nothing was
// lost, which callers take as "show no message".
std::string SampleTextNotice(const std::string& path, const SampleTextReport& report)
{
    if (report.Complete())
        return {};
    std::string text = "Not every sample text of " + path + " was taken:";
    if (report.linesLeftOut > 0)
        text += " " + std::to_string(report.linesLeftOut) + " lines past the first " +
                std::to_string(kSampleTextMaxLines) + " were left out;";
    // The shift by 20 turns bytes into whole megabytes of 1048576 bytes, rounding down.
    if (report.restNotRead)
        text += " the file was read only up to its first " + std::to_string(kSampleTextMaxBytes >> 20) + " MB;";
    if (report.linesCut > 0)
        text += " " + std::to_string(report.linesCut) + " lines longer than " +
                std::to_string(kSampleTextLineLength) + " characters were cut;";
    // Each clause ends in a semicolon, so whichever came last has its semicolon turned into the
    // full stop.
    text.back() = '.';
    return text;
}

// Returns an empty string on success and the reason otherwise. Each text gets a line end, so the
// file reads back as the same list, apart from empty texts, which the parser skips.
std::string WriteSampleTextFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    const IoStatus status = WriteFileSafely(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return status.Ok() ? std::string() : status.Message();
}

// Appends the glyphs of slots first to last, both included, in the notation of the sample text:
// slots 32 to 255 as the character itself, others as "/name". Appending slot 300 with a glyph
// named "alpha" and then slot 65 to "A" gives "A/alpha A". A range with last below first adds
// nothing.
std::string AppendSlotsToSampleText(const std::string& text, const CFontObject& font, int32_t first, int32_t last)
{
    std::string result = text;
    // A glyph name is open when the text ends in a "/name" token: not empty,
    // no trailing blank, and its last "/" ends a run of slashes of odd length
    // ("//" is the slash itself).
    bool pending = false;
    if (!result.empty() && result.back() != ' ') {
        const size_t slash = result.rfind('/');
        if (slash != std::string::npos) {
            size_t run = 0;
            // Counts the slashes backwards from the last one, that one included. "a//b" gives 2, a
            // literal slash followed by b, so no name is open; "a///b" gives 3, a literal slash
            // followed by the name b.
            for (size_t i = slash + 1; i-- > 0 && result[i] == '/';)
                ++run;
            pending = run % 2 == 1;
        }
    }
    for (int32_t slot = first; slot <= last; ++slot) {
        // Empty slots inside the range are passed over and leave the pending state as it was.
        const CGlyph* glyph = font.GlyphAtSlot(slot);
        if (glyph == nullptr)
            continue;
        // A name needs no blank before it, even after another name, because its own slash ends the
        // one before.
        if (slot < 32 || slot > 255) {
            result += '/';
            result += glyph->Name() != nullptr ? glyph->Name() : "";
            pending = true;
        } else {
            // The blank ends the open name; without it the character would be read as one more
            // letter of that name.
            if (pending)
                result += ' ';
            result += static_cast<char>(slot);
            pending = false;
        }
    }
    return result;
}

// --- The bar --------------------------------------------------------------------

QSpinBox* CMetricsDialogBar::MakeSpin(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(-kMetricsValueLimit, kMetricsValueLimit);
    // A value is taken on Enter, on leaving the field and on the arrows, not
    // on every keystroke.
    spin->setKeyboardTracking(false);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    spin->setMinimumWidth(64);
    return spin;
}

// Builds the controls once for all modes and starts with the mode's groups hidden; ShowGroups of
// the window later decides which appear. The signals are connected last, so filling the lists here
// does not call into the window, which is still being constructed.
CMetricsDialogBar::CMetricsDialogBar(FPREVIEW& window, QWidget* parent) : QWidget(parent), m_window(window)
{
    // The fixed controls and the values of the mode sit on one row where the
    // window is wide enough for both, else the values go on a row below.
    m_wrap = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_wrap->setContentsMargins(4, 3, 4, 3);
    m_fixedPart = new QWidget(this);
    m_valuesPart = new QWidget(this);
    m_wrap->addWidget(m_fixedPart);
    m_wrap->addWidget(m_valuesPart, 1);
    auto* row = new QHBoxLayout(m_fixedPart);
    row->setContentsMargins(0, 0, 0, 0);
    // The controls are created as children of the bar, but adding them to a row's layout makes the
    // part that owns the layout their parent. Hiding a group therefore hides its labels and fields
    // with it.
    m_mode = new QComboBox(this);
    for (const char* name : kModeNames)
        m_mode->addItem(name);
    m_size = new QComboBox(this);
    m_size->setEditable(true);
    for (int32_t size : kDisplaySizes)
        m_size->addItem(QString::number(size));
    m_size->setMinimumWidth(60);
    m_sample = new QComboBox(this);
    m_sample->setEditable(true);
    // Keeps Enter in the field from adding the text to the list; only the Add button does that.
    m_sample->setInsertPolicy(QComboBox::NoInsert);
    m_sample->setMinimumWidth(140);
    m_add = new QPushButton("Add", this);
    m_open = new QPushButton("Open", this);
    m_save = new QPushButton("Save", this);
    for (QPushButton* button : {m_add, m_open, m_save})
        button->setMaximumWidth(56);
    for (QWidget* w : {static_cast<QWidget*>(m_mode), static_cast<QWidget*>(m_size),
                       static_cast<QWidget*>(m_sample), static_cast<QWidget*>(m_add),
                       static_cast<QWidget*>(m_open), static_cast<QWidget*>(m_save)})
        row->addWidget(w);

    row = new QHBoxLayout(m_valuesPart);
    row->setContentsMargins(0, 0, 0, 0);
    m_underline = new QCheckBox("Show underline", this);
    row->addWidget(m_underline);
    m_underlineValueGroup = new QWidget(this);
    {
        auto* g = new QHBoxLayout(m_underlineValueGroup);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel("Position:", m_underlineValueGroup));
        m_ulPosition = MakeSpin(m_underlineValueGroup);
        g->addWidget(m_ulPosition);
        g->addWidget(new QLabel("Thickness:", m_underlineValueGroup));
        m_ulThickness = MakeSpin(m_underlineValueGroup);
        g->addWidget(m_ulThickness);
    }
    row->addWidget(m_underlineValueGroup);

    m_masterGroup = new QWidget(this);
    {
        auto* g = new QHBoxLayout(m_masterGroup);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel("Master:", m_masterGroup));
        m_master = new QComboBox(m_masterGroup);
        m_master->setMinimumWidth(100);
        g->addWidget(m_master);
    }
    row->addWidget(m_masterGroup);

    m_metricsGroup = new QWidget(this);
    {
        auto* g = new QHBoxLayout(m_metricsGroup);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel("LSB:", m_metricsGroup));
        m_left = MakeSpin(m_metricsGroup);
        g->addWidget(m_left);
        g->addWidget(new QLabel("RSB:", m_metricsGroup));
        m_right = MakeSpin(m_metricsGroup);
        g->addWidget(m_right);
        g->addWidget(new QLabel("Width:", m_metricsGroup));
        m_advance = MakeSpin(m_metricsGroup);
        g->addWidget(m_advance);
    }
    row->addWidget(m_metricsGroup);

    m_pairsGroup = new QWidget(this);
    {
        auto* g = new QHBoxLayout(m_pairsGroup);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel("Pairs #:", m_pairsGroup));
        m_pairs = new QLineEdit(m_pairsGroup);
        m_pairs->setReadOnly(true);
        m_pairs->setMaximumWidth(60);
        g->addWidget(m_pairs);
    }
    row->addWidget(m_pairsGroup);
    m_kerningValueGroup = new QWidget(this);
    {
        auto* g = new QHBoxLayout(m_kerningValueGroup);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel("Kerning:", m_kerningValueGroup));
        m_kerning = MakeSpin(m_kerningValueGroup);
        g->addWidget(m_kerning);
    }
    row->addWidget(m_kerningValueGroup);
    row->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(m_underline), m_underlineValueGroup, m_masterGroup, m_metricsGroup,
                       m_pairsGroup, m_kerningValueGroup})
        w->hide();

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // ToControls can select a mode without SetMode being called again. The list already shows the
    // choice, hence no select.
    connect(m_mode, &QComboBox::activated, this, [this](int index) { m_window.SetMode(index, false, false); });
    // Runs on each keystroke, so typing 48 applies 4 first and then 48. It also runs when the
    // program sets the field, where SetDisplaySize returns at once because the size is already the
    // same.
    connect(m_size, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // A number above 0, else nothing.
        const std::string s = text.trimmed().toStdString();
        int32_t value = 0;
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        // The whole text has to be the number: "48pt" stops the conversion before the end and is
        // ignored, and so are an empty field and a number too big for 32 bits.
        if (error == std::errc() && end == s.data() + s.size() && value > 0)
            m_window.SetDisplaySize(value);
    });
    // The sample text is held as Latin-1, one byte for each character, so offsets into it match
    // offsets in the field.
    connect(m_sample, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_window.SetSampleText(text.toLatin1().toStdString()); });
    connect(m_sample, &QComboBox::activated, this, [this](int index) {
        m_window.SetSampleText(m_sample->itemText(index).toLatin1().toStdString());
    });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAddSampleText(); });
    connect(m_open, &QPushButton::clicked, this, [this] { OnOpenSampleTexts(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSaveSampleTexts(); });
    connect(m_master, &QComboBox::activated, this, [this](int index) { m_window.SetMaster(index); });
    // The toggled signal also fires when ToControls sets the box, so the flag is needed to tell
    // the user's click from a transfer. The number fields below have the same guard for the same
    // reason.
    connect(m_underline, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_transferring)
            m_window.SetShowUnderline(on);
    });
    // The three fields share one handler that does not say which was changed. ApplyMetricEdits
    // finds that out by comparing the values with the current record.
    for (QSpinBox* spin : {m_left, m_right, m_advance})
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (m_transferring)
                return;
            FromControls();
            m_window.ApplyMetricEdits();
        });
    connect(m_kerning, &QSpinBox::valueChanged, this, [this] {
        if (m_transferring)
            return;
        FromControls();
        m_window.ApplyKerningEdit();
    });
    for (QSpinBox* spin : {m_ulPosition, m_ulThickness})
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (m_transferring)
                return;
            FromControls();
            m_window.ApplyUnderlineEdits();
        });
}

// Copies the values into the controls without taking this for an edit. Without the flag, setting
// the left side would run its handler, and FromControls would then overwrite the new right side
// and advance with what their fields still held.
void CMetricsDialogBar::ToControls()
{
    m_transferring = true;
    m_left->setValue(values.leftSide);
    m_right->setValue(values.rightSide);
    m_advance->setValue(values.advance);
    m_underline->setChecked(values.showUnderline != 0);
    m_ulPosition->setValue(values.underlinePosition);
    m_ulThickness->setValue(values.underlineThickness);
    m_kerning->setValue(values.kerning);
    m_pairs->setText(QString::number(values.pairCount));
    m_mode->setCurrentIndex(values.mode);
    m_transferring = false;
}

// Reads back all the fields the user can change, not just the edited one. The pair count is left
// out because its field is read-only and its value is counted from the font.
void CMetricsDialogBar::FromControls()
{
    values.leftSide = m_left->value();
    values.rightSide = m_right->value();
    values.advance = m_advance->value();
    values.showUnderline = m_underline->isChecked() ? 1 : 0;
    values.underlinePosition = m_ulPosition->value();
    values.underlineThickness = m_ulThickness->value();
    values.kerning = m_kerning->value();
    values.mode = m_mode->currentIndex();
}

// The file name is joined directly to the folder, so g_ProgramFolder has to end in a separator.
// Having no such file is normal and gives no message.
void CMetricsDialogBar::LoadSampleTexts() { ReadSampleTextLines(g_ProgramFolder + "preview.txt", true); }

// Replaces the sample list by the lines of a file. When the file cannot be read the list stays as
// it was and the result is false; when it was read only in part, the notice is shown and the lines
// that were taken are still loaded.
bool CMetricsDialogBar::ReadSampleTextLines(const std::string& path, bool quietWhenMissing)
{
    SampleTextReport report;
    IoStatus failure;
    const std::optional<std::vector<std::string>> lines = ReadSampleTextFile(path, &report, &failure);
    m_sampleMessage.clear();
    if (!lines) {
        std::error_code error;
        // symlink_status looks at the name itself and does not follow it, so a link whose target
        // is gone still counts as present and is reported. Only a name that does not exist at all
        // is passed over quietly.
        if (!quietWhenMissing || std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found)
            m_sampleMessage = "The sample texts of " + path + " were passed over: " + failure.Message();
    } else {
        m_sampleMessage = SampleTextNotice(path, report);
    }
    if (!m_sampleMessage.empty()) {
        QMessageBox box(QMessageBox::Warning, "Metrics", QString::fromStdString(m_sampleMessage), QMessageBox::Ok, this);
        ModalUi().RunDialog(box);
    }
    if (!lines)
        return false;
    // Clearing and filling the list changes the edit text on the way. With the signals on, each of
    // those texts would reach SetSampleText and drop the current glyph.
    m_sample->blockSignals(true);
    const QString edit = m_sample->currentText();
    m_sample->clear();
    for (const std::string& line : *lines)
        m_sample->addItem(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    // Adding the first entry to an empty list selects it and puts it in the field, so the text
    // that stood there has to be put back. With a file without lines that text is what stays.
    m_sample->setEditText(edit);
    m_sample->blockSignals(false);
    // Done with the signals on again, so that the first line, when it differs from the text in the
    // field, goes on to the window as the new sample text.
    if (m_sample->count() > 0)
        m_sample->setCurrentIndex(0);
    return true;
}

void CMetricsDialogBar::OnOpenSampleTexts()
{
    FileDialogRequest request;
    request.defaultExt = "txt";
    request.mustExist = true;
    request.filters = {{kSampleFilter, "*.txt"}};
    // A cancelled dialog gives no result and leaves the list alone.
    if (const std::optional<FileDialogResult> result = ModalUi().RunFileDialog(this, request))
        ReadSampleTextLines(result->path);
}

// Saves the entries of the list. A text that was only typed into the field is not among them until
// it has been added.
void CMetricsDialogBar::OnSaveSampleTexts()
{
    FileDialogRequest request;
    request.save = true;
    request.defaultExt = "txt";
    request.overwritePrompt = true;
    request.filters = {{kSampleFilter, "*.txt"}};
    const std::optional<FileDialogResult> result = ModalUi().RunFileDialog(this, request);
    if (!result)
        return;
    std::vector<std::string> lines;
    for (int i = 0; i < m_sample->count(); ++i)
        lines.push_back(m_sample->itemText(i).toLatin1().toStdString());
    const std::string reason = WriteSampleTextFile(result->path, lines);
    if (!reason.empty())
    {
        QMessageBox box(QMessageBox::Warning, "Metrics",
                        QString::fromStdString("Cannot save " + result->path + ": " + reason), QMessageBox::Ok, this);
        ModalUi().RunDialog(box);
    }
}

// Adds the typed text unless the list has it already, with upper and lower case kept apart. The
// text itself does not change, so the signals are held back while the list does.
void CMetricsDialogBar::OnAddSampleText()
{
    const QString text = m_sample->currentText();
    if (m_sample->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_sample->blockSignals(true);
        m_sample->addItem(text);
        m_sample->setEditText(text);
        m_sample->blockSignals(false);
    }
}

// With a single master there is nothing to choose, so the selector is disabled and hidden.
// Returning early when nothing changed keeps the visibility that ShowGroups last set.
void CMetricsDialogBar::ShiftForSingleMaster(bool single)
{
    if (single == m_shifted)
        return;
    m_shifted = single;
    m_master->setEnabled(!single);
    // The layout moves the value controls into the selector's place.
    if (single)
        m_masterGroup->hide();
    else if (m_window.Mode() != METRICS_MODE_PREVIEW)
        m_masterGroup->show();
    UpdateWrap();
}

// Chooses between one row and two. The width is worked out from what the mode could show and not
// from what is visible now, and must be asked for again whenever the mode, the underline box or
// the master selector changes.
void CMetricsDialogBar::UpdateWrap()
{
    const QMargins margins = m_wrap->contentsMargins();
    const int needed = margins.left() + m_fixedPart->minimumSizeHint().width() + m_wrap->spacing() +
                       ModeValuesWidth() + margins.right();
    const auto direction = needed <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // A direction is set only when it differs, because setting it starts a new layout, and this
    // runs on each resize.
    if (m_wrap->direction() != direction)
        m_wrap->setDirection(direction);
    // The values keep their height while no glyph is current.
    int rowHeight = 0;
    // Hidden groups count too, so the row is as high as its highest possible content in any mode.
    for (QWidget* part : {m_fixedPart, m_metricsGroup, m_kerningValueGroup, m_underlineValueGroup})
        rowHeight = std::max(rowHeight, part->sizeHint().height());
    m_valuesPart->setMinimumHeight(rowHeight);
}

int CMetricsDialogBar::ModeValuesWidth() const
{
    // Every control the mode can show for a current glyph, shown now or not,
    // so that choosing a glyph never moves the pane.
    std::vector<QWidget*> parts;
    if (m_window.Mode() == METRICS_MODE_PREVIEW) {
        parts.push_back(m_underline);
        if (m_underline->isChecked())
            parts.push_back(m_underlineValueGroup);
    } else {
        if (!m_shifted)
            parts.push_back(m_masterGroup);
        if (m_window.Mode() == METRICS_MODE_METRICS)
            parts.push_back(m_metricsGroup);
        else
            parts.insert(parts.end(), {m_pairsGroup, m_kerningValueGroup});
    }
    int width = 0;
    for (QWidget* part : parts)
        width += part->minimumSizeHint().width();
    // Between n parts lie n - 1 gaps: kerning with several masters has three parts and two gaps.
    // The list is never empty, as each mode adds at least one part, so the subtraction cannot
    // wrap.
    return width + m_valuesPart->layout()->spacing() * static_cast<int>(parts.size() - 1);
}

// Asks only for the wider of the two parts, since they can stand below each other. With parts of
// 400 and 300 and margins of 4 on each side this is 408; the sum of both would keep the window
// from ever getting narrow enough to wrap.
QSize CMetricsDialogBar::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    const QMargins margins = m_wrap->contentsMargins();
    size.setWidth(margins.left() +
                  std::max(m_fixedPart->minimumSizeHint().width(), m_valuesPart->minimumSizeHint().width()) +
                  margins.right());
    return size;
}

bool CMetricsDialogBar::Wrapped() const { return m_wrap->direction() == QBoxLayout::TopToBottom; }

void CMetricsDialogBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateWrap();
}

// --- The window -----------------------------------------------------------------

FPREVIEW::FPREVIEW(IChildWindowHost* host, CMessageTarget* mainFrame, QWidget* parent)
    : CPTMDIChildWnd(host, parent), CMessageTarget(this), m_mainFrame(mainFrame),
      m_router(std::make_unique<CCommandRouter>(this))
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new CMetricsDialogBar(*this, body);
    m_pane = new CMetricsStringPane(this, body);
    m_pane->setMinimumSize(100, 100);
    m_toolBar = new QToolBar(body);
    column->addWidget(m_bar);
    column->addWidget(m_pane, 1);
    column->addWidget(m_toolBar);
    setWidget(body);

    // Entries start without a handler, and one that still has none when it is registered becomes a
    // disabled command until AddCommand supplies it.
    for (const CommandText& c : kCommandTexts)
        m_commands[c.id] = Command{c.text, {}, {}};
    // Commands pass select as true so that the mode list follows a menu choice.
    const auto mode = [this](int32_t m) { return [this, m] { SetMode(m, true, false); }; };
    m_commands[ID_METRICS_PREVIEW].handler = mode(METRICS_MODE_PREVIEW);
    m_commands[ID_METRICS_EDIT_METRICS].handler = mode(METRICS_MODE_METRICS);
    m_commands[ID_METRICS_EDIT_KERNING].handler = mode(METRICS_MODE_KERNING);
    for (uint32_t id : {ID_METRICS_PREVIEW, ID_METRICS_EDIT_METRICS, ID_METRICS_EDIT_KERNING})
        m_commands[id].update = [this, id](CCmdUI& ui) {
            ui.SetCheck(Mode() == (id == ID_METRICS_PREVIEW       ? METRICS_MODE_PREVIEW
                                   : id == ID_METRICS_EDIT_METRICS ? METRICS_MODE_METRICS
                                                                   : METRICS_MODE_KERNING));
        };
    for (uint32_t id : {ID_METRICS_NEXT, ID_METRICS_NEXT_ALT}) {
        m_commands[id].handler = [this] { OnNextSymbol(); };
        m_commands[id].update = [this](CCmdUI& ui) { UpdateNextSymbol(ui); };
    }
    for (uint32_t id : {ID_METRICS_PREV, ID_METRICS_PREV_ALT}) {
        m_commands[id].handler = [this] { OnPrevSymbol(); };
        m_commands[id].update = [this](CCmdUI& ui) { UpdatePrevSymbol(ui); };
    }
    // An empty handler, unlike a missing one, leaves the command enabled, so the menu entry can be
    // chosen and simply does nothing.
    m_commands[ID_METRICS_CANCEL].handler = [] {};
    RegisterCommands(*m_router);
    for (uint32_t id : kToolBar) {
        if (id == 0)
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(m_router->Action(id, TextOf(id)));
    }

    m_pane->UpdateMapping(true);
    m_pane->UpdateScrollBars(true, true);
    m_bar->SizeCombo()->setEditText(QString::number(m_pane->size));
    // A size the wheel chose shows in the size field.
    m_pane->onSizeChanged = [this] { m_bar->SizeCombo()->setEditText(QString::number(m_pane->size)); };
    m_bar->SampleCombo()->setEditText(QString::fromLatin1(m_pane->Text().c_str()));
    m_bar->LoadSampleTexts();
    // The first line of the sample file takes the place of the pane's own starting text; without a
    // file that text stays.
    if (m_bar->SampleCombo()->count() > 0)
        SetSampleText(m_bar->SampleCombo()->itemText(0).toLatin1().toStdString());
    // Forced, because the pane may already be in this mode, and an unforced call would then return
    // before showing the groups.
    SetMode(METRICS_MODE_PREVIEW, false, true);
    m_router->UpdateActions();
    resize(760, 420);
}

FPREVIEW::~FPREVIEW() = default;

// Adds the window's commands to a router and remembers it, so that AddCommand can update it later.
// Registering the same router again does not list it twice there.
void FPREVIEW::RegisterCommands(CCommandRouter& router, bool shared)
{
    if (std::find(m_routers.begin(), m_routers.end(), &router) == m_routers.end())
        m_routers.push_back(&router);
    // Has to be recorded before the loop, since AddToRouter looks the router up in this list to
    // decide which commands to leave out.
    if (shared)
        m_sharedRouters.push_back(&router);
    for (const auto& [id, command] : m_commands)
        AddToRouter(router, id);
}

// On a shared router the plain next and previous ids are left out; the _ALT ids, which have the
// same handlers, still reach them there.
void FPREVIEW::AddToRouter(CCommandRouter& router, uint32_t id)
{
    const bool shared = std::find(m_sharedRouters.begin(), m_sharedRouters.end(), &router) != m_sharedRouters.end();
    if (shared && (id == ID_METRICS_NEXT || id == ID_METRICS_PREV))
        return;
    // The callers pass ids that are already in the map, so the lookup inserts nothing, which
    // matters while RegisterCommands is iterating over that map.
    const Command& command = m_commands[id];
    router.Action(id, command.text);
    if (command.handler)
        router.Add(id, command.handler, command.update);
    else
        // Not yet written: the command stays disabled.
        router.Add(id, [] {}, [](CCmdUI& ui) { ui.Enable(false); });
}

// Supplies or replaces the handler of a command. An empty text keeps the one it had, and an empty
// handler makes the command disabled again.
void FPREVIEW::AddCommand(uint32_t id, const std::string& text, Handler handler, UpdateHandler update)
{
    Command& command = m_commands[id];
    if (!text.empty())
        command.text = text;
    command.handler = std::move(handler);
    command.update = std::move(update);
    // The entry must be complete by now, because AddToRouter takes the text and handlers from it
    // for each router registered so far.
    for (CCommandRouter* router : m_routers)
        AddToRouter(*router, id);
    m_router->UpdateActions();
}

// Does nothing while no glyph is current. The upper end is not tested here: UpdateNextSymbol
// disables the command there.
void FPREVIEW::OnNextSymbol()
{
    if (Current() >= 0)
        m_pane->SetCurrent(Current() + 1);
}

void FPREVIEW::OnPrevSymbol()
{
    if (Current() > 0)
        m_pane->SetCurrent(Current() - 1);
}

// Kerning stops one record earlier because n records form only n - 1 pairs. With 5 records,
// metrics mode can step up to index 4 and kerning mode up to index 3. Preview has no current glyph
// to step.
void FPREVIEW::UpdateNextSymbol(CCmdUI& ui) const
{
    const int32_t current = Current(), count = m_pane->RecordCount();
    if (Mode() == METRICS_MODE_METRICS)
        ui.Enable(current >= 0 && current < count - 1);
    else if (Mode() == METRICS_MODE_KERNING)
        ui.Enable(current >= 0 && current < count - 2);
    else
        ui.Enable(false);
}

void FPREVIEW::UpdatePrevSymbol(CCmdUI& ui) const
{
    ui.Enable(Mode() != METRICS_MODE_PREVIEW && Current() > 0);
}

// Takes the part of the title before the first blank, so SetFont can append a new font name
// without piling up old ones: "Metrics - Roman" gives "Metrics". A title without a blank is
// returned whole.
std::string FPREVIEW::TitleWord() const
{
    const std::string title = windowTitle().toStdString();
    return title.substr(0, title.find(' '));
}

// Clearing the mark leaves the time of the last quick save in place.
void FPREVIEW::SetQuickSaved(bool saved, std::time_t when)
{
    m_quickSaved = saved;
    if (saved)
        m_quickSaveTime = when;
}

// Shows another font, or none when font is null. The current glyph and the master index belong to
// the old font and are both reset, and the title and master list are built anew.
void FPREVIEW::SetFont(CDocumentFont* font)
{
    // The quick save mark survives only when the same font is set again, so this comparison has to
    // come before m_documentFont is overwritten.
    m_quickSaved = m_quickSaved && font == m_documentFont;
    m_documentFont = font;
    m_pane->font = font;
    m_pane->UpdateMapping(true);
    m_pane->Layout();
    m_pane->UpdateScrollBars(true, true);
    m_pane->InvalidateRect(nullptr);
    std::string title = TitleWord();
    m_bar->MasterCombo()->clear();
    m_pane->master = 0;
    m_pane->SetCurrent(-1);
    if (font != nullptr) {
        m_pane->weights = font->fontInfo.defaultWeights;
        m_bar->values.underlinePosition = font->fontInfo.underlinePosition;
        m_bar->values.underlineThickness = font->fontInfo.underlineThickness;
        if (Mode() == METRICS_MODE_PREVIEW)
            m_bar->ToControls();
        const bool single = font->MasterCount() <= 1;
        // The list gets an entry even with one master, so the index 0 selected below is valid for
        // any font.
        if (single) {
            m_bar->MasterCombo()->addItem(kUnnamedFont);
        } else {
            for (int32_t i = 0; i < font->MasterCount(); ++i)
                m_bar->MasterCombo()->addItem(QString::fromLatin1(font->designSpace.masters[i].label));
        }
        m_bar->ShiftForSingleMaster(single);
        const char* name = font->DisplayName();
        title += " - ";
        title += name != nullptr && *name != '\0' ? name : kUnnamedFont;
    }
    setWindowTitle(QString::fromLatin1(title.c_str()));
    // Selecting by program does not send activated, so SetMaster is not called for this.
    m_bar->MasterCombo()->setCurrentIndex(0);
    // The groups need a call of their own: UpdateMetricsBar compares the bits with
    // METRICSBAR_GROUPS as a whole, so combined with another bit the groups would not be updated.
    UpdateMetricsBar(METRICSBAR_GROUPS, false);
    UpdateMetricsBar(METRICSBAR_PAIRS, false);
    m_router->UpdateActions();
}

// Makes visible what fits the mode and the current glyph. The pair count needs no current glyph,
// while the metric and kerning values do. The row arrangement is checked last, as it depends on
// the same state.
void FPREVIEW::ShowGroups()
{
    const int32_t mode = Mode();
    const bool current = Current() >= 0 && Font() != nullptr;
    m_bar->UnderlineCheck()->setVisible(mode == METRICS_MODE_PREVIEW);
    m_bar->UnderlineValueGroup()->setVisible(mode == METRICS_MODE_PREVIEW && m_pane->showUnderline);
    m_bar->MasterGroup()->setVisible(mode != METRICS_MODE_PREVIEW && !m_bar->Shifted());
    m_bar->MetricsGroup()->setVisible(mode == METRICS_MODE_METRICS && current);
    m_bar->PairsGroup()->setVisible(mode == METRICS_MODE_KERNING);
    m_bar->KerningValueGroup()->setVisible(mode == METRICS_MODE_KERNING && current);
    m_bar->UpdateWrap();
}

// Switches the mode and drops the current glyph. A value outside the three modes, such as the -1
// of a list without a selection, is ignored, and force repeats the setup for the mode already set.
void FPREVIEW::SetMode(int32_t mode, bool select, bool force)
{
    if (mode < METRICS_MODE_PREVIEW || mode > METRICS_MODE_KERNING)
        return;
    if (mode == Mode() && !force)
        return;
    // The bar holds the new mode before the current record is dropped: that
    // writes the bar's values to its controls, the mode list among them,
    // which would otherwise go back to the old mode the user just left.
    m_bar->values.mode = mode;
    m_pane->SetCurrent(-1);
    m_pane->mode = mode;
    if (select)
        m_bar->ModeCombo()->setCurrentIndex(mode);
    m_pane->Layout();
    UpdateMetricsBar(METRICSBAR_GROUPS, false);
    m_pane->InvalidateRect(nullptr);
    m_router->UpdateActions();
    ShowPanePrompt();
}

void FPREVIEW::ShowPanePrompt()
{
    // The bar shows the prompt of the window the user works in: a change
    // made here from elsewhere leaves another window's prompt alone.
    if (IsActiveChild())
        ShowPrompt(m_pane->GetPromptId());
}

void FPREVIEW::ShowPrompt(uint32_t promptId)
{
    if (m_mainFrame != nullptr)
        m_mainFrame->SendMessage(WM_SHOWTOOLPROMPT, promptId, 0);
}

// Takes a new sample text, cut to kMaxSampleText. The comparison with the pane's text is made
// after the cut, and it also stops a text coming back from the field from being set twice.
void FPREVIEW::SetSampleText(const std::string& text)
{
    const std::string kept = text.substr(0, std::min(text.size(), kMaxSampleText));
    if (kept == m_pane->Text())
        return;
    m_pane->SetText(kept);
    // The text's field shows it (it is where the text came from, unless the
    // text was set otherwise).
    QComboBox* combo = m_bar->SampleCombo();
    const QString shown = QString::fromLatin1(kept.data(), static_cast<qsizetype>(kept.size()));
    if (combo->currentText() != shown) {
        // The field's change handler calls this method again, so its signal is held back while the
        // text is put in.
        combo->blockSignals(true);
        combo->setEditText(shown);
        combo->blockSignals(false);
    }
    // The current index counts glyphs of the old text and would point at some other glyph in the
    // new one.
    m_pane->SetCurrent(-1);
    UpdateMetricsBar(METRICSBAR_GROUPS, false);
    m_pane->Layout();
    m_pane->UpdateScrollBars(false, false);
    m_pane->InvalidateRect(nullptr);
}

// Returning on an equal size ends the round trip between the size field and the pane, each of
// which passes its changes to the other.
void FPREVIEW::SetDisplaySize(int32_t points)
{
    if (points == m_pane->size)
        return;
    m_pane->size = points;
    m_pane->UpdateMapping(true);
    m_pane->Layout();
    m_pane->UpdateScrollBars(true, true);
    m_pane->InvalidateRect(nullptr);
}

// Quick saving is tied to one master, so choosing another clears the mark. In preview only the
// index is stored, and nothing is laid out or redrawn.
void FPREVIEW::SetMaster(int32_t master)
{
    m_quickSaved = m_quickSaved && master == m_pane->master;
    m_pane->master = master;
    if (Mode() != METRICS_MODE_PREVIEW) {
        m_pane->InvalidateRect(nullptr);
        // The records must be laid out for the new master before the fields are filled, as those
        // are read from the current record.
        m_pane->Layout();
        UpdateMetricsBar(METRICSBAR_LEFT | METRICSBAR_RIGHT | METRICSBAR_KERNING, false);
    }
}

void FPREVIEW::SetShowUnderline(bool show)
{
    if (show == m_pane->showUnderline)
        return;
    m_pane->showUnderline = show;
    m_bar->values.showUnderline = show ? 1 : 0;
    if (Mode() == METRICS_MODE_PREVIEW)
        m_pane->InvalidateRect(nullptr);
    UpdateMetricsBar(METRICSBAR_GROUPS, false);
}

// Gives -1 when there is no current glyph or when the index lies past the records, which can be
// fewer after a new layout.
int32_t FPREVIEW::CurrentGlyph() const
{
    const int32_t current = Current();
    return current >= 0 && current < m_pane->RecordCount() ? m_pane->Record(current).glyph : -1;
}

// Must be sent before the glyph is touched, so that receivers still find its old state.
void FPREVIEW::NotifyGlyphChanging(int32_t glyphIndex)
{
    if (m_mainFrame != nullptr)
        m_mainFrame->SendMessage(WM_GLYPHCHANGING, static_cast<uintptr_t>(glyphIndex), 0);
}

// An index of -1 stands for a change of the font as a whole; WindowProc reads it the same way.
void FPREVIEW::NotifyFontChanged(int32_t glyphIndex)
{
    if (m_mainFrame != nullptr)
        SendFontChanged(*m_mainFrame, static_cast<uintptr_t>(glyphIndex), m_documentFont);
}

// The layout comes first because ValidateCurrent has to judge the current index by the new
// records.
void FPREVIEW::RefreshPane()
{
    m_pane->Layout();
    m_pane->ValidateCurrent();
    m_pane->InvalidateRect(nullptr);
}

// Runs on each change of either field and acts only when a value differs from the font's. The bar
// works with 32-bit numbers, so they are brought into the 16-bit range of the font's fields first.
void FPREVIEW::ApplyUnderlineEdits()
{
    CFontObject* font = Font();
    if (font == nullptr || m_pane->IsDragging() || !m_pane->showUnderline)
        return;
    const MetricsBarValues& v = m_bar->values;
    if (v.underlinePosition != font->fontInfo.underlinePosition ||
        v.underlineThickness != font->fontInfo.underlineThickness) {
        font->fontInfo.underlinePosition = Clamp16(v.underlinePosition);
        font->fontInfo.underlineThickness = Clamp16(v.underlineThickness);
        NotifyFontChanged(-1);
        m_pane->InvalidateRect(nullptr);
    }
}

// Finds the field that was edited by comparing in the order left, right, advance, and takes the
// first that differs. Edits made during a drag or without a current glyph are ignored.
void FPREVIEW::ApplyMetricEdits()
{
    CFontObject* font = Font();
    const int32_t current = Current();
    if (font == nullptr || m_pane->IsDragging() || current < 0 || current >= m_pane->RecordCount())
        return;
    const MetricsGlyphRecord& r = m_pane->Record(current);
    CGlyph* glyph = font->GlyphAt(r.glyph);
    if (glyph == nullptr)
        return;
    const int32_t master = m_pane->master;
    const MetricsBarValues& v = m_bar->values;
    // The whole edit is worked out first, so that it is one change of the
    // glyph (one undo entry), and one that fits the 16-bit fields or none.
    int32_t shift = 0, advance = r.advance;
    // A new left side moves the outline and widens the glyph by the same amount, which keeps the
    // right side. With left 50, right 40 and advance 500, typing 60 gives a shift of 10 and an
    // advance of 510.
    if (KnownBearing(r.left) && v.leftSide != r.left) {
        shift = v.leftSide - r.left;
        // The right side only changes the advance: in the same glyph, typing 30 for 40 gives 490.
        // A typed advance is taken as it is, and the right side follows from it.
        advance += shift;
    } else if (KnownBearing(r.rightSide) && v.rightSide != r.rightSide) {
        advance += v.rightSide - r.rightSide;
    } else if (v.advance != r.advance) {
        advance = v.advance;
    } else {
        // Nothing differs, so no message goes out and no undo entry is made for an unchanged
        // glyph.
        return;
    }
    advance = std::clamp(advance, -kMetricsValueLimit, kMetricsValueLimit);
    NotifyGlyphChanging(r.glyph);
    // The outline moves as a whole (or not at all): kept TrueType points
    // move with it and keep their instructions; a new advance is written
    // in place of the kept one.
    if (shift == 0 || ShiftMastersAlongX(*glyph, master, Clamp16(shift), KeptUnitsPerFontUnit(*font)) == 0) {
        // The stored pair is read first so that only x changes and y is written back as it was.
        ShortPoint stored = glyph->Advance(master);
        stored.x = Clamp16(advance);
        glyph->SetAdvance(master, stored);
    }
    // An outline that would leave the coordinate range stays as it was; the
    // fields show what the glyph holds either way.
    const int32_t glyphIndex = r.glyph;
    NotifyFontChanged(glyphIndex);
    RefreshPane();
    UpdateMetricsBar(METRICSBAR_LEFT | METRICSBAR_RIGHT, false);
}

void FPREVIEW::SetPairKerning(int32_t index, int32_t value)
{
    // The qualified name is needed to reach the free function; the member of the same name hides
    // it inside the class.
    morvane::SetPairKerning(*this, index, std::clamp(value, -kMetricsValueLimit, kMetricsValueLimit), true);
}

void FPREVIEW::ApplyKerningEdit()
{
    if (Font() == nullptr || m_pane->IsDragging() || Current() < 0)
        return;
    // Leaves when the field shows what the pair already has, so that refilling or confirming it
    // does not count as a change.
    if (m_bar->values.kerning == m_pane->Record(Current()).kern)
        return;
    SetPairKerning(Current(), m_bar->values.kerning);
}

// Refills the bar's values chosen by bits and then writes the whole bar. Without a current glyph
// the metric and kerning values stay as they were. The groups are a separate case that changes
// only visibility, and updatePane asks for a new layout first, so that the records are fresh.
void FPREVIEW::UpdateMetricsBar(uint32_t bits, bool updatePane)
{
    if (updatePane)
        m_pane->Layout();
    if (bits == METRICSBAR_GROUPS) {
        ShowGroups();
        return;
    }
    MetricsBarValues& v = m_bar->values;
    const int32_t current = Current();
    const bool hasCurrent = current >= 0 && current < m_pane->RecordCount();
    if (hasCurrent) {
        const MetricsGlyphRecord& r = m_pane->Record(current);
        if ((bits & METRICSBAR_LEFT) != 0) {
            // A glyph without a known bearing gets a disabled field showing 0, so the marker value
            // is never displayed or edited.
            m_bar->LeftSideEdit()->setEnabled(KnownBearing(r.left));
            v.leftSide = KnownBearing(r.left) ? r.left : 0;
            v.advance = r.advance;
        }
        if ((bits & METRICSBAR_RIGHT) != 0) {
            m_bar->RightSideEdit()->setEnabled(KnownBearing(r.rightSide));
            v.rightSide = KnownBearing(r.rightSide) ? r.rightSide : 0;
            v.advance = r.advance;
        }
        if ((bits & METRICSBAR_KERNING) != 0)
            v.kerning = r.kern;
        // Parses the text again to get the place of each glyph, then selects the part from its
        // start to the start of the next. In "AB" with index 1 current, places 1 and 2 select one
        // character. The size test covers a field that holds a shorter text than the pane.
        if ((bits & METRICSBAR_SELECT_TEXT) != 0 && Font() != nullptr) {
            int32_t indices[kMaxMetricsRecords];
            int32_t positions[kMaxMetricsRecords + 1] = {};
            const int32_t n = ParseGlyphText(indices, kMaxMetricsRecords, m_pane->Text().c_str(), *Font(),
                                             positions, -1);
            QLineEdit* edit = m_bar->SampleCombo()->lineEdit();
            if (current < n && edit != nullptr && positions[current + 1] <= edit->text().size())
                edit->setSelection(positions[current], positions[current + 1] - positions[current]);
        }
    }
    if ((bits & METRICSBAR_PAIRS) != 0)
        v.pairCount = Font() != nullptr ? static_cast<uint32_t>(Font()->CountKerningPairs(m_pane->master)) : 0;
    if (bits != 0)
        m_bar->ToControls();
}

// Refreshes after a change made elsewhere, but lays out again only when the glyph occurs in the
// sample text; a glyph that is not shown costs no more than the search.
void FPREVIEW::OnGlyphChanged(int32_t glyphIndex)
{
    if (Font() == nullptr)
        return;
    int32_t indices[kMaxMetricsRecords];
    const int32_t n = ParseGlyphText(indices, kMaxMetricsRecords, m_pane->Text().c_str(), *Font(), nullptr, -1);
    const int32_t* found = std::find(indices, indices + n, glyphIndex);
    if (found != indices + n) {
        m_pane->InvalidateRect(nullptr);
        m_pane->Layout();
        // The glyph may be the current one at any of its places in the
        // string, and a change from elsewhere (an undo in the glyph window)
        // can take its kerning too: the fields show what it holds now, so
        // that typing the value it had before reaches it again.
        if (CurrentGlyph() == glyphIndex)
            UpdateMetricsBar(METRICSBAR_LEFT | METRICSBAR_RIGHT | METRICSBAR_KERNING | METRICSBAR_PAIRS, false);
    }
    m_pane->ValidateCurrent();
}

// Offers the two modes other than the one given, and below them the automatic commands that fit
// it. Preview has none of these.
void FPREVIEW::ShowContextMenu(int32_t mode, IntPoint point)
{
    QMenu menu(this);
    const auto add = [&](uint32_t id, const char* text) { menu.addAction(m_router->Action(id, text)); };
    add(ID_METRICS_CANCEL, "Cancel");
    menu.addSeparator();
    if (mode == METRICS_MODE_PREVIEW) {
        add(ID_METRICS_EDIT_METRICS, "Edit &Metrics");
        add(ID_METRICS_EDIT_KERNING, "Edit &Kerning");
    } else if (mode == METRICS_MODE_METRICS) {
        add(ID_METRICS_PREVIEW, "&Preview");
        add(ID_METRICS_EDIT_KERNING, "Edit &Kerning");
        menu.addSeparator();
        add(ID_METRICS_AUTO, "&Auto Metrics");
    } else {
        add(ID_METRICS_PREVIEW, "&Preview");
        add(ID_METRICS_EDIT_METRICS, "Edit &Metrics");
        menu.addSeparator();
        add(ID_METRICS_AUTO, "&Auto Kerning");
        add(ID_METRICS_RESET_KERNING, "&Reset Kerning");
    }
    // Brings check marks and enabled states up to date just before the menu opens, since they
    // depend on the mode and the current glyph.
    m_router->UpdateActions();
    m_router->TrackPopupMenu(menu, m_pane->mapToGlobal(QPoint(point.x, point.y)), true);
}

// The form for a change of the current glyph: besides the fields it refreshes the commands,
// because next and previous depend on the position.
void FPREVIEW::UpdateMetricsBar(uint32_t bits)
{
    UpdateMetricsBar(bits, false);
    m_router->UpdateActions();
    // The current glyph changed: so did what the pane's prompt says.
    ShowPanePrompt();
}

// Selects the whole number, so that typing replaces it at once. Preview has no value field and
// leaves the focus where it is.
void FPREVIEW::FocusValueField(int32_t mode)
{
    QSpinBox* edit = mode == METRICS_MODE_METRICS   ? m_bar->LeftSideEdit()
                     : mode == METRICS_MODE_KERNING ? m_bar->KerningEdit()
                                                    : nullptr;
    if (edit != nullptr) {
        edit->setFocus();
        edit->selectAll();
    }
}

void FPREVIEW::EditGlyph(int32_t glyphIndex)
{
    if (hooks.editGlyph)
        hooks.editGlyph(glyphIndex);
}

// Takes the same way as a typed value, so resetting means setting the kerning to 0.
void FPREVIEW::ResetPairKerning() { SetPairKerning(Current(), 0); }

// Drag messages are sent through the normal message path, so a derived class can answer them in
// its WindowProc, as CMetricsWindow does.
intptr_t FPREVIEW::OnDragMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return SendMessage(message, wParam, lParam);
}

intptr_t FPREVIEW::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_GETIDLEPROMPT:
        return m_pane->GetPromptId();
    case WM_GLYPHCHANGED: {
        // The cast adjusts nothing, so a sender has to convert its pointer to CMessageTarget
        // before packing it into lParam; otherwise, with several base classes, the comparison with
        // this would fail. The window's own changes are skipped, as it has refreshed itself
        // already.
        const auto* sender = reinterpret_cast<const CMessageTarget*>(lParam);
        if (sender == nullptr || sender == this)
            return 0;
        OnGlyphChanged(static_cast<int32_t>(wParam));
        return 0;
    }
    case WM_FONTCHANGED: {
        const auto* font = reinterpret_cast<const CFontObject*>(lParam);
        // The second test is needed when no font is set: a null lParam would then equal the null
        // font and pass the first one.
        if (font != Font() || Font() == nullptr)
            return 0;
        // Tested in both widths because a -1 may arrive as a 32-bit value: 0xFFFFFFFF in a 64-bit
        // wParam is 4294967295 and not -1, but cut to 32 bits it is -1 again.
        if (static_cast<intptr_t>(wParam) == -1 || static_cast<int32_t>(wParam) == -1) {
            m_pane->InvalidateRect(nullptr);
            RefreshPane();
            if (Current() >= 0)
                UpdateMetricsBar(METRICSBAR_LEFT | METRICSBAR_RIGHT | METRICSBAR_KERNING, false);
            // Kept outside the condition, since the pair count belongs to the font and is shown
            // without a current glyph too.
            UpdateMetricsBar(METRICSBAR_PAIRS, false);
        } else {
            OnGlyphChanged(static_cast<int32_t>(wParam));
        }
        return 0;
    }
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

CMetricsWindow::CMetricsWindow(IChildWindowHost* host, CMessageTarget* mainFrame, QWidget* parent)
    : FPREVIEW(host, mainFrame, parent)
{
}

// Refuses the close and hides the window, so it lives on with its text, mode and font. A hide
// hook, when set, takes over the hiding entirely.
void CMetricsWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (hooks.hide)
        hooks.hide();
    else
        hide();
}

// Appends the glyphs selected in the chart to the sample text. The range starts out empty and is
// used only when the hook reports a selection; SetSampleText then cuts a result that is too long.
void CMetricsWindow::OnDropCells()
{
    int32_t first = 0, last = -1;
    if (Font() == nullptr || !hooks.chartSelection || !hooks.chartSelection(first, last))
        return;
    const std::string text = AppendSlotsToSampleText(SampleText(), *Font(), first, last);
    SetSampleText(text);
}

intptr_t CMetricsWindow::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_DRAGQUERY:
        // Only glyph cells are accepted; for any other kind of drag the answer is 0.
        return wParam == DRAG_KIND_GLYPH_CELLS ? DRAG_ACCEPT : 0;
    case WM_DRAGENTER:
        // Brings the window to the front while the drag is still over it; outside an MDI area
        // there is nothing to activate.
        if (mdiArea() != nullptr)
            mdiArea()->setActiveSubWindow(this);
        return 0;
    case WM_DRAGDROP:
        if (wParam == DRAG_KIND_GLYPH_CELLS)
            OnDropCells();
        return 0;
    default:
        return FPREVIEW::WindowProc(message, wParam, lParam);
    }
}

}  // namespace morvane
