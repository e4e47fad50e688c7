#include <gtest/gtest.h>

#include <QRegularExpression>

#include "MenuLabel.h"

namespace kippwerk {
namespace {

// What Qt sends a StatusNotifierItem's host: the first "&" that is not the
// last character becomes dbusmenu's access key mark "_".
QString OverDBusMenu(QString label) {
    if (const auto first = label.indexOf(QLatin1Char('&')); first >= 0 && first < label.size() - 1)
        label[first] = QLatin1Char('_');
    return label;
}

// What each way's menu shows of a label.
QString Shown(const QString& label, MenuWay way) {
    switch (way) {
        case MenuWay::QtMenu:
            // "&&" is one "&"; a single "&" marks the access key.
            return QString(label)
                .replace(QStringLiteral("&&"), QStringLiteral("\1"))
                .remove(QLatin1Char('&'))
                .replace(QLatin1Char('\1'), QLatin1Char('&'));
        case MenuWay::DBusMenu:
            // A host that reads dbusmenu as written: "__" is one "_", a single "_" the mark.
            return OverDBusMenu(label)
                .replace(QStringLiteral("__"), QStringLiteral("\1"))
                .remove(QLatin1Char('_'))
                .replace(QLatin1Char('\1'), QLatin1Char('_'));
        case MenuWay::AppIndicator:
            // GNOME Shell's extension drops the first "_" before another character.
            return OverDBusMenu(label).replace(
                QRegularExpression(QStringLiteral("^([^_]*(?:_+(?=_))?)_(?=[^_])")),
                QStringLiteral("\\1"));
    }
    return {};
}

class LiteralLabelTest : public ::testing::TestWithParam<MenuWay> {};

TEST_P(LiteralLabelTest, ShowsTheTextAsItIs) {
    for (const char* text : {"Unbenannt - Editor", "Tom & Jerry", "a_b", "„a_b_c“ & d & e", "_x",
                             "__init__.py", "&", "a&&b", "a_", "___", "Büro_1 & 2", ""}) {
        EXPECT_EQ(Shown(LiteralLabel(text, GetParam()), GetParam()).toStdString(), text)
            << "label " << LiteralLabel(text, GetParam()).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LiteralLabelTest,
                         ::testing::Values(MenuWay::QtMenu, MenuWay::DBusMenu,
                                           MenuWay::AppIndicator));

TEST(MenuWayOnTest, TheDesktopNamesTheHost) {
    struct Case {
        bool DBusMenu;
        const char* Desktop;
        MenuWay Expected;
    };
    for (const auto& c :
         {Case{false, "GNOME", MenuWay::QtMenu}, Case{true, "GNOME", MenuWay::AppIndicator},
          Case{true, "ubuntu:GNOME", MenuWay::AppIndicator},
          Case{true, "GNOME-Classic:GNOME", MenuWay::AppIndicator},
          Case{true, "KDE", MenuWay::DBusMenu}, Case{true, "XFCE", MenuWay::DBusMenu},
          Case{true, "GNOMEish", MenuWay::DBusMenu}, Case{true, "", MenuWay::DBusMenu}})
        EXPECT_EQ(MenuWayOn(c.DBusMenu, c.Desktop), c.Expected) << c.Desktop;
}

}  // namespace
}  // namespace kippwerk
