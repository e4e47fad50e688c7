#include "MenuLabel.h"

namespace kippwerk {

QString LiteralLabel(const std::string& text, MenuWay way) {
    QString label = QString::fromStdString(text);
    if (way == MenuWay::QtMenu) return label.replace(QLatin1Char('&'), QLatin1String("&&"));
    label.replace(QLatin1Char('_'), QLatin1String("__"));
    // Qt makes "_&" of a doubled first "&", which a host shows as "&"; every
    // later "&" it passes on as it is. (A title's "&" is then the item's access key.)
    if (const auto first = label.indexOf(QLatin1Char('&')); first >= 0)
        label.insert(first, QLatin1Char('&'));
    return label;
}

}  // namespace kippwerk
