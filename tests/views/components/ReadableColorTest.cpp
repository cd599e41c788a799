#include "views/components/ReadableColor.h"
#include "views/connection/ConnectionLabelColors.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ReadableColorTest, LabelColoursReachTheRatioOnLightAndDarkRowsAndKeepTheirHue)
{
    const QColor backgrounds[] = {QColor(Qt::white), QColor(0xF0, 0xF0, 0xF0), QColor(0x1E, 0x1E, 0x1E),
                                  QColor(Qt::black)};
    for (const ConnectionLabel label : allConnectionLabels()) {
        const QColor color = connectionLabelColor(label);
        for (const QColor& background : backgrounds) {
            SCOPED_TRACE(toString(label).toStdString() + " on " + background.name().toStdString());
            const QColor readable = readableOn(color, background);
            EXPECT_GE(contrastRatio(readable, background), 4.5);
            EXPECT_NEAR(readable.hslHue(), color.hslHue(), 3);
            if (contrastRatio(color, background) >= 4.5)
                EXPECT_EQ(readable, color) << "a colour that reads already is left alone";
        }
    }
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.01);
}

}  // namespace
}  // namespace vorn
