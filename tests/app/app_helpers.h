#pragma once
// Helpers of the application tests: a scratch folder, a recorder of the
// message boxes shown, and fonts on disk.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <QLabel>

#include "app/document.h"
#include "app/mainframe.h"
#include "app/standin.h"
#include "app/msgbox.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "platform/modal.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

namespace morvane::test {

// A square contour, 100..300 wide at y 0..200, its nodes carrying the
// extra header bits (NODE_SELECTED) given.
inline void AppendSquare(CGlyph& glyph, uint16_t bits = 0)
{
    for (auto [header, x, y] : {std::tuple<uint16_t, int16_t, int16_t>{NODE_MOVE, 100, 0},
                                {NODE_LINE, 300, 0},
                                {NODE_LINE, 300, 200},
                                {NODE_LINE, 100, 200}}) {
        NodeBuffer buffer;
        OutlineNode* node = buffer.Set(static_cast<uint16_t>(header | bits), glyph.MasterCount());
        node->Point(0, 0, glyph.MasterCount()) = ShortPoint(x, y);
        glyph.AppendNode(node);
    }
}

// The shipped encodings, the drawing resources and the scan converter of
// the windows that draw glyphs (glyph window, chart, properties pages).
class DrawingWindows : public testing::ShippedEncodings {
protected:
    void SetUp() override
    {
        ShippedEncodings::SetUp();
        g_GdiResources = &resources;
        ASSERT_TRUE(StartScanConverter());
    }
    void TearDown() override
    {
        StopScanConverter();
        g_GdiResources = nullptr;
        ShippedEncodings::TearDown();
    }

    CGdiResourceSet resources;
};

class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/morvane-app-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool RunCommand(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Records the text of every message box and answers from a queue (IDOK
// when it is empty); file dialogs and the rest are scripted as usual.
class MessageRecorder : public CScriptedModalUi {
public:
    std::vector<std::string> texts;
    std::deque<int> answers;

    int RunDialog(QDialog& dialog) override
    {
        if (auto* box = dynamic_cast<CMessageBoxDlg*>(&dialog)) {
            ++dialogsRun;
            texts.push_back(box->TextLabel()->text().toStdString());
            if (answers.empty())
                return IDOK;
            int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return CScriptedModalUi::RunDialog(dialog);
    }
    int Count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& t : texts)
            n += t.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
};

// A document with its main frame, holding a new font.
struct FramedDocument {
    CStandInFrame frame;
    CFontDocument document;
    FramedDocument()
    {
        document.SetFrame(&frame);
        frame.SetDocument(&document);
        document.OnNewDocument();
    }
};

// A Type 1 font of the system with its AFM beside it.
inline const char* kLmr10 = "/usr/share/fonts/X11/Type1/lmr10.pfb";
inline const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace morvane::test
