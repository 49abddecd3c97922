/*
 * Builds a whole report printout with a right-to-left module and only the general information
 * enabled, measured and drawn through a Qt context at 100 dots per inch, and finds each given
 * title's text cell and its value. A title must end at the layout's right edge with its value
 * wholly to its left. Drawn alone into an image, every line of the title must reach the image's
 * right edge, and its lines must fill the cell's height exactly.
 */
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/report/ReportPrintout.h"
#include "talvodesk/core/testing/PracticeFiles.h"

#include "talvodata/tests/support/TempFolder.h"

#include "platform/gfx/DrawContextQt.h"
#include "platform/gfx/PictureObject.h"
#include "talvodata/ShotCollection.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace talvodesk;
using platform::com::ComPtr;
using platform::gfx::Rect;

namespace {

constexpr int kDotsPerMeter = 3937; // 100 dots per inch

/// The general information alone, as the info page gives it.
class InfoRows final : public ReportSources {
public:
    // Hands back the given rows; with no series group and no chart drawn, the general information
    // is the only section the report can hold.
    explicit InfoRows(ReportRows rows) : m_rows(std::move(rows)) {}
    ReportRows GeneralInformation() override { return m_rows; }
    const CGroup* SeriesGroup() override { return nullptr; }
    bool DrawChart(ReportChart, platform::gfx::DrawContext&, const Rect&, const ReportFonts&) override { return false; }

private:
    ReportRows m_rows;
};

class NoPictures final : public TargetPictures {
public:
    // Every target picture is an empty picture object, so nothing is drawn for it.
    ComPtr<IPicture> Draw(const TargetPicture&) override { return platform::gfx::PictureObject::create(); }
};

// A white page at the test's resolution, so that lineEnds can take any pixel that is not pure
// white as ink.
QImage page(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(Qt::white);
    return image;
}

/// The rightmost inked column of each band of `lineHeight` rows that holds ink; -1 for a band without.
std::vector<int> lineEnds(const QImage& image, int lineHeight)
{
    std::vector<int> ends;
    // Bands are cut every lineHeight rows from the top: a 60-row image with 20-row lines gives
    // three bands, and if only the first two hold ink, the trailing -1 is dropped below, leaving
    // two ends.
    for (int top = 0; top < image.height(); top += lineHeight) {
        int end = -1;
        for (int y = top; y < std::min(image.height(), top + lineHeight); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    end = std::max(end, x);
                }
            }
        }
        ends.push_back(end);
    }
    while (!ends.empty() && ends.back() < 0) {
        ends.pop_back();
    }
    return ends;
}

TEST(ReportDirectionTest, ARightToLeftReportHasItsLabelsAtTheRightAlignedAndWholeOnTheirLines)
{
    talvodata::testsupport::TempFolder folder;
    CTalvoAppModule module;
    // Right-to-left, and below only the general information is printed, so the first page holds
    // the header and then the title and value rows.
    module.m_bRTL = true;
    COptions options;
    options.printAllShots = 0;
    options.printGenInfo = 1;
    options.printSeries = 0;
    CTalvoData data;
    ASSERT_TRUE(data.Open(testsupport::writePractice(folder.path() / "practice.talvo", 3, 0).get()));
    // The labels the Arabic table gives the info page: a short one, and one long enough for two lines.
    const std::u16string shortTitle = u"فترة المراقبة";
    const std::u16string longTitle =
        u"نسبة الوقت من فترة المراقبة حتى إطلاق الطلقة التي كانت فيها نقطة التصويب داخل 10.0، بالمئة";
    InfoRows rows({{shortTitle, u"1.0 ث"}, {longTitle, u"42%"}});
    NoPictures pictures;
    // Each new shot collection is given the event it is made for.
    const ShotCollectionFactory newShots = [](ComPtr<IEventParams> event) -> ComPtr<IShotCollection> {
        auto shots = talvodata::CShotCollection::create();
        shots->setEvent(std::move(event));
        return shots;
    };
    // A4 at 100 dots per inch, measured by the fonts that draw it.
    const PrinterPage paper{827, 1169, 17, 17, 17, 17, {100, 100}};
    QImage measuring = page(1, 1);
    platform::gfx::DrawContextQt printer(measuring);
    const ReportRequest request{data,  options, module, pictures, newShots, &rows, printer, &printer.textMeasure(),
                                paper, {}};
    ReportFonts fonts;
    Printout printout;
    ASSERT_TRUE(BuildReportPrintout(request, fonts, printout));
    // The default margins, the same the request was built with, give the layout whose right edge
    // the titles must meet.
    const Rect layout = ReportPageRect(paper, {});
    printer.setFont(fonts.bold);
    const LONG line = printer.textMetrics().height;

    struct Label {
        const char* name;
        std::u16string title;
        bool wraps;
    };
    for (const Label& label : {Label{"short", shortTitle, false}, Label{"long", longTitle, true}}) {
        SCOPED_TRACE(label.name);
        const CPrintoutTextCell* title = nullptr;
        const CPrintoutTextCell* value = nullptr;
        // The value is the first text cell after the title, so once one is found, no later cell
        // replaces it.
        for (const auto& cell : printout.front().cells) {
            const auto* text = dynamic_cast<const CPrintoutTextCell*>(cell.get());
            if (text != nullptr && text->text == label.title) {
                title = text;
            } else if (text != nullptr && title != nullptr && value == nullptr) {
                value = text; // The title's value comes right after it.
            }
        }
        ASSERT_NE(title, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(title->rect.right, layout.right);
        EXPECT_LT(value->rect.right, title->rect.left);
        // Drawn alone, below its rectangle too, so a line it would add there shows.
        QImage drawn = page(static_cast<int>(title->rect.width()), static_cast<int>(title->rect.height() + 2 * line));
        {
            platform::gfx::DrawContextQt context(drawn);
            // Shifting the viewport origin by the rectangle's top-left corner draws the title at
            // the image's top-left corner.
            context.setViewportOrigin({-title->rect.left, -title->rect.top});
            title->Draw(context);
        }
        const std::vector<int> ends = lineEnds(drawn, static_cast<int>(line));
        EXPECT_EQ(label.wraps, ends.size() > 1);
        // As many inked bands as the rectangle holds lines: a line drawn past the rectangle, or a
        // blank line inside it, fails here.
        ASSERT_EQ(static_cast<std::size_t>(title->rect.height() / line), ends.size());
        for (const int end : ends) {
            // Each line, as right-aligned text, must end within 4 pixels of the right edge.
            EXPECT_GE(end, drawn.width() - 4) << "a line that ends short of the right edge";
        }
    }
}

} // namespace
