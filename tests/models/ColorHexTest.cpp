#include "models/ColorHex.h"
#include "support/TestEnvironment.h"

using vorn::ColorHex;

namespace {

struct HexCase {
    const char* text;
    std::optional<QRgb> argb;  // nothing: no colour
};

TEST(ColorHexTest, ReadsSixAndEightCharacterTexts)
{
    const HexCase cases[] = {
        {"#3F51B5", 0xFF3F51B5},
        {"3f51b5", 0xFF3F51B5},
        {"  #3F51B5 \t", 0xFF3F51B5},
        {"803F51B5", 0x803F51B5},
        {"0x3F51B5", 0x003F51B5},  // eight characters: alpha first, here 00
        {"3F-1B5", 0xFF00003F},  // reading stops at the hyphen
        {"GGGGGG", 0xFF000000},
        {"GGGGGGGG", 0x00000000},
        {"FFF", std::nullopt},
        {"3F51B5A", std::nullopt},
        {"", std::nullopt},
        {"##", std::nullopt},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QColor> color = ColorHex::fromHex(QString::fromUtf8(c.text));
        ASSERT_EQ(color.has_value(), c.argb.has_value());
        if (color) {
            EXPECT_EQ(color->rgba(), *c.argb);
            EXPECT_EQ(color->spec(), QColor::Rgb);
        }
    }
}

TEST(ColorHexTest, WritesSixUpperCaseDigits)
{
    EXPECT_EQ(ColorHex::toHex(QColor(255, 0, 0)), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorHex::toHex(QColor(0x3f, 0x51, 0xb5, 0x80)), QStringLiteral("3F51B5"));
    EXPECT_EQ(ColorHex::toHex(QColor::fromHsv(120, 255, 255)), QStringLiteral("00FF00"));
    EXPECT_EQ(ColorHex::toHex(QColor()), QStringLiteral("000000"));
    for (const char* text : {"#0A0B0C", "FFFFFF", "000000", "7F8081"})
        EXPECT_EQ(ColorHex::toHex(*ColorHex::fromHex(QString::fromLatin1(text))), QString::fromLatin1(text).remove(u'#'));
}

}  // namespace
