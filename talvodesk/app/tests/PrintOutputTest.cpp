/*
 * Drives the program's printing end to end and measures the PDFs it writes. The fixture points
 * HOME at a temporary folder and writes a practice file there. It also answers every message box
 * with No, recording each text except the changed-document prompt. Each test runs the program on
 * that practice through RunProgramWith with a dialogs object; PdfDialogs answers the print dialog
 * by sending output to whatever path the test put in `pdf` before the command. Helpers queue
 * answers to modal dialogs before the command that opens them, and the tests then check words,
 * rasters, titles and page counts of the resulting files against the expected paper, margins and
 * names.
 */
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/PageSetupDlg.h"
#include "talvodesk/app/PrintTargetDlg.h"
#include "talvodesk/app/tests/support/PrintedPdf.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/core/testing/PracticeFiles.h"
#include "talvodesk/views/PrintPreviewPane.h"

#include "platform/com/ComPtr.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <sys/resource.h>

using namespace talvodesk;
using namespace talvodesk::testsupport;
namespace fs = std::filesystem;

namespace {

/// The print dialog answered with a PDF file at 600 dots per inch in `orientation`, every page.
class PdfDialogs final : public FrameDialogs {
public:
    // Records the file name the program offers and then configures `printer` without using that
    // name: PDF output to `pdf`, 600 dpi, `paper` in `orientation`, and the range 1 to
    // `pageCount`, so every page prints.
    bool choosePrinter(QWidget*, QPrinter& printer, const QString& file, int pageCount, int& from, int& to) override
    {
        offered.push_back(file);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        // The target page's frame is one pixel of this resolution wide, and the tests rasterise
        // that page at the same 600 dpi to find it.
        printer.setResolution(600);
        printer.setPageSize(QPageSize(paper));
        printer.setPageOrientation(orientation);
        from = 1;
        to = pageCount;
        return true;
    }

    // Read at each call, so a test must set it before the print command whose output it names;
    // printEach swaps it between jobs.
    fs::path pdf;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // One entry per choosePrinter call, in call order, later compared with the names the program
    // is expected to offer.
    std::vector<QString> offered;
};

/// Runs `answer` on the modal dialog of type Dialog as soon as it shows.
template <typename Dialog> void whenShown(const std::function<void(Dialog&)>& answer)
{
    // The zero timer runs once control returns to an event loop, which is the modal dialog's own
    // loop started by the command called after whenShown; so whenShown must come before that
    // command. `answer` is captured by value because it runs after this function returns.
    QTimer::singleShot(0, qApp, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // When no modal widget or one of another type is active, a failure is recorded and nothing
        // is answered.
        if (dialog == nullptr) {
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " shows";
            return;
        }
        answer(*dialog);
    });
}

/// Print setup through its dialog: the PDF file, `paper` and `margins` (millimetres).
void setUpPage(MainFrame& frame, QPageSize::PageSizeId paper, const std::array<double, 4>& margins)
{
    whenShown<PageSetupDlg>([paper, margins](PageSetupDlg& dialog) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printer"));
        printers->setCurrentIndex(printers->count() - 1); // Print to File (PDF)
        auto* papers = dialog.findChild<QComboBox*>(QStringLiteral("paper"));
        papers->setCurrentIndex(papers->findText(QPageSize(paper).name()));
        // Same order as `margins`: left, top, right, bottom.
        const char* names[] = {"left", "top", "right", "bottom"};
        for (std::size_t side = 0; side < margins.size(); ++side) {
            dialog.findChild<QDoubleSpinBox*>(QString::fromLatin1(names[side]))->setValue(margins[side]);
        }
        dialog.accept();
    });
    // Opens the page setup dialog; the queued answer fills it and accepts it from inside its loop.
    frame.runCommand(cmd::PrintSetup);
}

/// The print-target tool over the frame: `event` chosen, printed, closed.
void printTarget(MainFrame& frame, const QString& event)
{
    whenShown<CPrintTargetDlg>([event](CPrintTargetDlg& dialog) {
        auto* events = dialog.findChild<QListWidget*>(QStringLiteral("1004"));
        // Matching by prefix finds the event whatever follows its name; exactly one match is
        // required, so a second event sharing the prefix fails instead of printing the wrong one.
        const auto found = events->findItems(event, Qt::MatchStartsWith);
        if (found.size() != 1) {
            ADD_FAILURE() << "no single event " << event.toStdString();
        } else {
            events->setCurrentItem(found.front());
            // Printing goes through the dialogs' choosePrinter, so `pdf` must already name the
            // target file.
            dialog.findChild<QPushButton*>(QStringLiteral("1086"))->click();
        }
        // The tool closes in both branches, so the command returns even when no event was found.
        dialog.reject();
    });
    frame.runCommand(cmd::PrintTarget);
}

void printShot(MainFrame& frame, LONG index)
{
    platform::com::ComPtr<IShotCollection> shots;
    platform::com::ComPtr<IShot> shot;
    platform::com::ComPtr<IShot> current;
    // Fails and returns unless the match shots exist and item `index` is fetched.
    ASSERT_TRUE(frame.document().GetMatchShots(shots) && shots && SUCCEEDED(shots->get_Item(index, shot.put())));
    (void)frame.document().SetCurrentShot(shot.get()); // false when it is current already
    // Confirms the shot is now current, since ShotPrint prints the current shot.
    ASSERT_TRUE(frame.document().GetCurrentShot(current) && current.get() == shot.get());
    frame.runCommand(cmd::ShotPrint);
}

class PrintOutputTest : public platform::registry::testing::RegistryFixture {
protected:
    PrintOutputTest()
    {
        // The expected offered paths in the tests are built from this folder.
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", nullptr);
        fs::create_directories(folder() / "Talvo catalog");
        // Every box gets No; the changed-document prompt is expected and left out, while any other
        // text lands in `boxes`, which the tests require empty or compare exactly.
        SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            if (!box.text.startsWith(QStringLiteral("Document was changed"))) {
                boxes.push_back(box.text.toStdString());
            }
            return IDNO;
        });
        practice = folder() / "twenty-five.talvo";
        (void)writeTimedPractice(practice, 25, 0);
    }
    // The answerer captures `this`, so it is cleared before the fixture is gone.
    ~PrintOutputTest() override { SetMessageBoxAnswerer({}); }

    void runOn(const std::function<void(MainFrame&)>& check)
    {
        // The program's exit code must be 0; `check` runs against its main frame.
        EXPECT_EQ(0, RunProgramWith({practice.string()}, dialogs, check));
    }
    /// The report, the page of match shot `shot` and the target tool's page, each into its file.
    void printEach(MainFrame& frame, LONG shot)
    {
        // Three jobs, three files: each path is set just before the command that prints it.
        dialogs.pdf = report;
        frame.runCommand(cmd::Print);
        dialogs.pdf = shotPage;
        printShot(frame, shot);
        dialogs.pdf = target;
        printTarget(frame, QStringLiteral("Smallbore Free Rifle"));
    }

    PdfDialogs dialogs;
    fs::path practice;
    fs::path report = folder() / "report.pdf";
    fs::path shotPage = folder() / "shot.pdf";
    fs::path target = folder() / "target.pdf";
    std::vector<std::string> boxes;
};

/// The header's extent on page `page`: the rule from the left edge to the right one, the top of the program's name
/// and the bottom of the page number, in millimetres from the paper's top left corner.
PaperBox headerExtent(const fs::path& pdf, int page, double& paperWidth, double& paperHeight)
{
    // Also fills `paperWidth` and `paperHeight` with the page's size.
    const std::vector<PdfWord> words = PdfWords(pdf, page, paperWidth, paperHeight);
    PaperBox extent;
    const PdfRaster raster = RasterOf(pdf, page, 300);
    // The header's rule is taken as the longest dark run between row 0 and a quarter of the
    // raster's height, rasterised at 300 dpi.
    const PaperBox rule = LongestDarkRun(raster, 0, raster.height / 4);
    extent.left = rule.left;
    extent.right = rule.right;
    for (const PdfWord& word : words) {
        if (word.text == "TALVO") {
            extent.top = word.box.top;
        }
        // Only a page-number word in the lower half counts, so the same digits higher up on the
        // page are ignored.
        if (word.text == std::to_string(page) && word.box.top > paperHeight / 2) {
            extent.bottom = word.box.bottom;
        }
    }
    return extent;
}

TEST_F(PrintOutputTest, EveryMarginHoldsOnEverySideOfTheReportTheShotPageAndTheTargetPage)
{
    struct Case {
        const char* name;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        std::array<double, 4> margins; // Left, top, right, bottom.
    };
    // The last case has unequal margins on opposite sides, so a left/right or top/bottom swap
    // shows up.
    const Case cases[] = {
        {"A4", QPageSize::A4, QPageLayout::Portrait, {20, 15, 10, 30}},
        {"A4 landscape", QPageSize::A4, QPageLayout::Landscape, {20, 15, 10, 30}},
        {"Letter", QPageSize::Letter, QPageLayout::Portrait, {20, 15, 10, 30}},
        {"Letter landscape, the larger margins right and below",
         QPageSize::Letter,
         QPageLayout::Landscape,
         {12, 18, 25, 22}},
    };
    // Tolerance in millimetres for every measured edge.
    constexpr double kWithin = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the run because the print dialog answer applies them to every job.
        dialogs.paper = c.paper;
        dialogs.orientation = c.orientation;
        runOn([&](MainFrame& frame) {
            setUpPage(frame, c.paper, c.margins);
            printEach(frame, 3);
        });
        // `boxes.front()` is only evaluated when the assertion fails, so an empty vector is never
        // read.
        ASSERT_TRUE(boxes.empty()) << boxes.front();
        const QSizeF paper = QPageSize(c.paper).size(QPageSize::Millimeter);
        const bool landscape = c.orientation == QPageLayout::Landscape;
        // Landscape swaps the sides: A4 is 210 by 297 mm, so landscape gives width 297 and height
        // 210.
        const double width = landscape ? paper.height() : paper.width();
        const double height = landscape ? paper.width() : paper.height();
        const auto [left, top, right, bottom] = c.margins;

        const int pages = PdfPageCount(report);
        // At least three pages make the first and last report pages distinct from each other.
        ASSERT_GE(pages, 3);
        for (const auto& [pdf, page] : {std::pair{report, 1}, std::pair{report, pages}, std::pair{shotPage, 1}}) {
            SCOPED_TRACE(pdf.filename().string() + " page " + std::to_string(page));
            double paperWidth = 0;
            double paperHeight = 0;
            const PaperBox extent = headerExtent(pdf, page, paperWidth, paperHeight);
            EXPECT_NEAR(width, paperWidth, 0.1);
            EXPECT_NEAR(height, paperHeight, 0.1);
            EXPECT_NEAR(left, extent.left, kWithin);
            // A4 portrait with right margin 10 puts the rule's right end at 210 - 10 = 200 mm;
            // with bottom 30 the page number ends at 297 - 30 = 267 mm.
            EXPECT_NEAR(width - right, extent.right, kWithin);
            EXPECT_NEAR(top, extent.top, kWithin);
            EXPECT_NEAR(height - bottom, extent.bottom, kWithin);
        }

        // The target page's 170 mm frame, one pixel of the 600 dots per inch printer wide, stands on the paper's
        // centre.
        const PaperBox frameBox = DarkBounds(RasterOf(target, 1, 600));
        // A4 portrait: the frame's sides are expected at (210 - 170) / 2 = 20 and 190 mm, its top
        // and bottom at 63.5 and 233.5 mm.
        EXPECT_NEAR((width - 170) / 2, frameBox.left, kWithin);
        EXPECT_NEAR((width + 170) / 2, frameBox.right, kWithin);
        EXPECT_NEAR((height - 170) / 2, frameBox.top, kWithin);
        EXPECT_NEAR((height + 170) / 2, frameBox.bottom, kWithin);
    }
}

TEST_F(PrintOutputTest, EveryJobGoesOutUnderItsDocumentName)
{
    std::string title;
    runOn([&](MainFrame& frame) {
        // Read inside the run, while the frame exists.
        title = frame.windowTitle().toStdString();
        printEach(frame, 1);
    });
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_NE(std::string::npos, title.find('/')) << title; // The practice's date.
    EXPECT_EQ(title, PdfTitle(report));
    EXPECT_EQ(title, PdfTitle(shotPage));
    EXPECT_EQ("Print target tool", PdfTitle(target));
    // Offered as files outside the catalog, here in the home folder: the practice's under the name its own file
    // has, the tool's under its title.
    const QString practiceFile = QString::fromStdString((folder() / "Ann 09-12-25 06-00-42.pdf").string());
    const QString toolFile = QString::fromStdString((folder() / "Print target tool.pdf").string());
    // Report and shot page both offer the practice's name, then the tool offers its own, in
    // printEach's order.
    EXPECT_EQ(dialogs.offered, (std::vector<QString>{practiceFile, practiceFile, toolFile}));
}

/// The print dialog of the program itself, answered as a user would: Print to File under the offered name, OK.
class RealPrintDialog final : public FrameDialogs {};

TEST_F(PrintOutputTest, TheDefaultFileOfAPrintToFileIsValidAndThePrintSucceedsWithIt)
{
    // Adds nothing to FrameDialogs, so the program's own print dialog shows and acceptOffered
    // answers it.
    RealPrintDialog real;
    QString offered;
    std::vector<std::string> warnings;
    const auto acceptOffered = [&] {
        whenShown<QPrintDialog>([&](QPrintDialog& dialog) {
            auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            // Without these widgets the dialog is rejected so the print command still returns.
            if (printers == nullptr || file == nullptr || buttons == nullptr) {
                ADD_FAILURE() << "the print dialog lacks its printer list, file field or buttons";
                dialog.reject();
                return;
            }
            printers->setCurrentIndex(printers->count() - 1); // Print to File (PDF)
            offered = file->text();
            // A name the dialog refuses opens its warning over it; the warning is recorded and closed.
            QTimer::singleShot(0, qApp, [&warnings, &dialog] {
                if (auto* warning = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    warnings.push_back(warning->text().toStdString());
                    warning->reject();
                    dialog.reject();
                }
            });
            buttons->button(QDialogButtonBox::Ok)->click();
        });
    };
    // The offered file is expected in this folder, so it exists before the run.
    fs::create_directories(folder() / "Documents");
    std::string title;
    EXPECT_EQ(0, RunProgramWith({practice.string()}, real, [&](MainFrame& frame) {
                  title = frame.windowTitle().toStdString();
                  // The answer must be queued before Print opens the dialog.
                  acceptOffered();
                  frame.runCommand(cmd::Print);
              }));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    // The caption holds a 12-hour time; the file is named as the practice's own file is, in the documents folder.
    EXPECT_NE(std::string::npos, title.find("AM")) << title;
    const fs::path file = offered.toStdString();
    // Printing under the unchanged offered name must produce this file.
    EXPECT_EQ(folder() / "Documents" / "Ann 09-12-25 06-00-42.pdf", file);
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(title, PdfTitle(file));
    EXPECT_GE(PdfPageCount(file), 3);
}

/// Files may not grow past `bytes` while it lives, as on a full disk; a write beyond fails instead of killing.
class FileSizeLimit {
public:
    // Only the soft limit changes; the hard one is kept, so the saved soft limit can be restored.
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
    // process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the old handler comes back, so no write can raise the
        // signal under the default action.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // Not copyable, so the saved limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

TEST_F(PrintOutputTest, APdfThatCannotBeWrittenWholeIsReportedAndLeavesNoFile)
{
    // 64 KiB of room for the second print.
    constexpr rlim_t kRoom = 64 * 1024;
    const fs::path whole = folder() / "whole.pdf";
    const fs::path cut = folder() / "cut.pdf";
    runOn([&](MainFrame& frame) {
        dialogs.pdf = whole;
        frame.runCommand(cmd::Print);
        dialogs.pdf = cut;
        // The limit holds only for the second print and is lifted when the lambda's scope ends.
        const FileSizeLimit full(kRoom);
        frame.runCommand(cmd::Print);
    });
    ASSERT_TRUE(fs::exists(whole));
    // The unlimited report is larger than the room, so the limited print cannot fit.
    ASSERT_GT(fs::file_size(whole), kRoom); // The report needs more room than there is.
    // Exactly one box, this one, and nothing else.
    EXPECT_EQ(std::vector<std::string>{"Print operation failed."}, boxes);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder())) {
        // rfind with position 0 returns 0 only for names starting with "cut", so any such entry
        // fails.
        EXPECT_NE(0U, entry.path().filename().string().rfind("cut", 0)) << entry.path(); // Nor a part of it.
    }
}

TEST_F(PrintOutputTest, ThePreviewCountsItsPagesStepsOnlyWhereThereIsAPageAndPrintsWhatItShows)
{
    const fs::path pdf = folder() / "previewed.pdf";
    dialogs.pdf = pdf;
    int pages = 0;
    runOn([&](MainFrame& frame) {
        frame.runCommand(cmd::PrintPreview);
        // The preview replaces the frame's central widget.
        auto* preview = qobject_cast<PrintPreviewPane*>(frame.centralWidget());
        ASSERT_NE(preview, nullptr);
        auto* bar = frame.findChild<QToolBar*>(QStringLiteral("PreviewToolBar"));
        auto* text = bar->findChild<QLabel*>(QStringLiteral("PreviewPageText"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->isVisible());
        // Finds the toolbar action whose data holds the command id; null when there is none.
        const auto button = [bar](cmd::Id id) {
            for (QAction* action : bar->actions()) {
                if (action->data().toInt() == static_cast<int>(id)) {
                    return action;
                }
            }
            return static_cast<QAction*>(nullptr);
        };
        QAction* next = button(cmd::PreviewNextPage);
        QAction* previous = button(cmd::PreviewPreviousPage);
        QAction* print = button(cmd::Print);
        ASSERT_TRUE(next && previous && print);
        const QString first = text->text();
        // The last space-separated word of "Page 1 of N" is N.
        pages = first.section(QLatin1Char(' '), -1).toInt();
        ASSERT_GE(pages, 3);
        struct Step {
            QAction* press;
            int page;
            bool nextEnabled;
            bool previousEnabled;
        };
        // Starts on page 1 and steps forward to the last page, then back to page 1. With 3 pages:
        // (none, 1), (next, 2), (next, 3, next disabled), (previous, 2), (previous, 1, previous
        // disabled).
        std::vector<Step> steps{{nullptr, 1, true, false}};
        for (int page = 2; page <= pages; ++page) {
            steps.push_back({next, page, page < pages, true});
        }
        for (int page = pages - 1; page >= 1; --page) {
            steps.push_back({previous, page, true, page > 1});
        }
        for (const Step& step : steps) {
            if (step.press != nullptr) {
                ASSERT_TRUE(step.press->isEnabled());
                step.press->trigger();
            }
            EXPECT_EQ(QStringLiteral("Page %1 of %2").arg(step.page).arg(pages), text->text());
            // The pane counts pages from 0.
            EXPECT_EQ(step.page - 1, preview->page());
            EXPECT_EQ(step.nextEnabled, next->isEnabled()) << step.page;
            EXPECT_EQ(step.previousEnabled, previous->isEnabled()) << step.page;
        }
        ASSERT_TRUE(print->isEnabled());
        // Printing from the preview writes to `pdf`, whose page count is compared with the
        // preview's after the run.
        print->trigger();
        EXPECT_EQ(preview, frame.centralWidget()); // Still previewing.
        frame.runCommand(cmd::PreviewClose);
    });
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(pages, PdfPageCount(pdf));
}

/// How many of the pixels from `from` to `to` (inclusive) along a row (or a column) of `image` are dark.
double darkShare(const QImage& image, bool row, int at, int from, int to)
{
    // A pixel is dark when its gray value is below 128; from 10 to 19 with 3 dark pixels the share
    // is 3 / 10 = 0.3.
    int dark = 0;
    for (int i = from; i <= to; ++i) {
        dark += qGray(row ? image.pixel(i, at) : image.pixel(at, i)) < 128 ? 1 : 0;
    }
    return static_cast<double>(dark) / (to - from + 1);
}

TEST_F(PrintOutputTest, TheTargetToolsPreviewShowsThePageAndItsOnePixelFrameWhenItOpens)
{
    QImage shown;
    runOn([&](MainFrame& frame) {
        whenShown<CPrintTargetDlg>([&shown](CPrintTargetDlg& dialog) {
            auto* events = dialog.findChild<QListWidget*>(QStringLiteral("1004"));
            events->setCurrentItem(events->findItems(QStringLiteral("Smallbore Free Rifle"), Qt::MatchStartsWith)[0]);
            // The event is chosen before this button is clicked; the grab waits until the dialog
            // is exposed.
            dialog.findChild<QPushButton*>(QStringLiteral("1081"))->click();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            shown = dialog.findChild<PrintPreviewPane*>(QStringLiteral("1084"))->grab().toImage();
            dialog.reject();
        });
        frame.runCommand(cmd::PrintTarget);
    });
    ASSERT_FALSE(shown.isNull());
    // The grabbed image is kept among the test artifacts.
    fs::create_directories(TALVO_TEST_ARTIFACTS);
    shown.save(QString::fromStdString((fs::path(TALVO_TEST_ARTIFACTS) / "print-target-preview.png").string()));
    // The page is a twentieth of its printed size or less, the frame one printer pixel: its first dark pixels from
    // each side along the centre row and column, then each side dark from end to end.
    const int centreX = shown.width() / 2;
    const int centreY = shown.height() / 2;
    // Steps from `from` by `step` along the row or column until it leaves the image; -1 when no
    // pixel is dark.
    const auto firstDark = [&shown](bool row, int at, int from, int step) {
        for (int i = from; i >= 0 && i < (row ? shown.width() : shown.height()); i += step) {
            if (qGray(row ? shown.pixel(i, at) : shown.pixel(at, i)) < 128) {
                return i;
            }
        }
        return -1;
    };
    const int left = firstDark(true, centreY, 0, 1);
    const int right = firstDark(true, centreY, shown.width() - 1, -1);
    // Top is sought in the column halfway between the left side and the centre: left 40 and
    // centreX 200 give column 120.
    const int top = firstDark(false, centreX - (centreX - left) / 2, 0, 1);
    const int bottom = firstDark(false, centreX, shown.height() - 1, -1);
    ASSERT_TRUE(left > 0 && right > left && top > 0 && bottom > top)
        << left << " " << right << " " << top << " " << bottom;
    // Width and height differ by at most 2 pixels.
    EXPECT_NEAR(right - left, bottom - top, 2); // A square.
    // Each side's row or column, from one corner to the other, must be more than 95% dark.
    for (const auto& [row, at, from, to] :
         {std::tuple{true, top, left, right}, std::tuple{true, bottom, left, right},
          std::tuple{false, left, top, bottom}, std::tuple{false, right, top, bottom}}) {
        EXPECT_GT(darkShare(shown, row, at, from, to), 0.95) << (row ? "row " : "column ") << at;
    }
    // The face's rings, hairlines too, show inside.
    EXPECT_GT(darkShare(shown, true, centreY, left + 1, right - 1), 0.02);
}

} // namespace
