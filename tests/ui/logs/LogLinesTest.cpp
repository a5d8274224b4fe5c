/*
 * Checks the text of log lines: the date and time in the locale's form, the event line and the
 * rule, and then a whole line as an analysis error adds it to the log of an open window.
 */
#include "ui/logs/LogLines.h"
#include "engine/tree/TTWCatalog.h"
#include "engine/tree/TTWFileNode.h"
#include "engine/tree/TTWFolderNode.h"
#include "engine/tree/TTWRootNode.h"
#include "ui/util/WindowFixture.h"

#include <QLocale>

#include <stdexcept>

namespace {

// The log's date and time follow the user's locale: short date, a blank, long time.
class LogLinesTest : public qvtest::WindowFixture
{
  protected:
    // m_previous is constructed before this body runs, so it holds the earlier default locale. The
    // destructor puts that back, or later tests in the process would see German dates.
    LogLinesTest() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~LogLinesTest() override { QLocale::setDefault(m_previous); }

  private:
    QLocale m_previous;
};

TEST_F(LogLinesTest, DateAndTimeInTheLocalesForms)
{
    EXPECT_EQ(qv::FormatDateTimeC(qv::EncodeDateTime(2024, 3, 5, 14, 7, 9)), "05.03.24 14:07:09");
    // Midnight exactly shows the date alone.
    EXPECT_EQ(qv::FormatDateTimeC(qv::EncodeDateTime(2024, 3, 5, 0, 0, 0)), "05.03.24");
    const TDateTime when = qv::EncodeDateTime(2024, 12, 31, 23, 59, 58);
    EXPECT_EQ(qv::EventLine(when, " - 分析开始"), "31.12.24 23:59:58 - 分析开始");
    EXPECT_EQ(qv::SummaryRule(), std::string(51, '='));
}

TEST_F(LogLinesTest, AnalysisErrorAppendsOneLineWithMessageAndPath)
{
    TfMain& w = Open();
    TTWCatalog* db = w.Manager().AddCatalog();
    TTWRootNode* root = db->AddRoot();
    root->Path = "C:\\pics";
    root->RootFolder->Name = root->Path;
    TTWFileNode* file = root->RootFolder->AddFile("a.jpg");
    // Counted first, because the log may already hold lines after opening.
    const int before = LogLines().size();
    w.Manager().OnAnalyzeFileError(file, true, true, std::runtime_error("无法打开文件 C:\\pics\\a.jpg"));
    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), before + 1);
    const std::string line = lines.back().toStdString();
    // The path is expected twice: once inside the exception's message and once from the file node,
    // built from the root's path and the file's name.
    EXPECT_NE(line.find(" ERROR: 无法打开文件 C:\\pics\\a.jpg C:\\pics\\a.jpg"), std::string::npos) << line;
    EXPECT_EQ(line.substr(0, 2).find_first_not_of("0123456789"), std::string::npos) << line; // the date first
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
