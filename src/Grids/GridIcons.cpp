#include "Grids/GridIcons.h"

#include "core/ui/Icons.h"
#include "core/ui/Look.h"

namespace {

// Layouts store an icon by its position here.
constexpr std::array<const char*, TQorvanResource::IconCount> Names{"check_circle",
                                                                    "cancel",
                                                                    "info",
                                                                    "warning",
                                                                    "error",
                                                                    "help",
                                                                    "star",
                                                                    "flag",
                                                                    "favorite",
                                                                    "bookmark",
                                                                    "thumb_up",
                                                                    "thumb_down",
                                                                    "lock",
                                                                    "lock_open",
                                                                    "add_circle",
                                                                    "remove_circle",
                                                                    "edit",
                                                                    "delete",
                                                                    "print",
                                                                    "attach_file",
                                                                    "local_shipping",
                                                                    "shopping_cart",
                                                                    "store",
                                                                    "person",
                                                                    "group",
                                                                    "phone",
                                                                    "email",
                                                                    "place",
                                                                    "home",
                                                                    "event",
                                                                    "schedule",
                                                                    "alarm",
                                                                    "notifications",
                                                                    "comment",
                                                                    "description",
                                                                    "folder",
                                                                    "check_box_outline_blank",
                                                                    "check_box",
                                                                    "radio_button_unchecked",
                                                                    "radio_button_checked",
                                                                    "arrow_upward",
                                                                    "arrow_downward",
                                                                    "trending_up",
                                                                    "trending_down",
                                                                    "expand_more",
                                                                    "chevron_right",
                                                                    "attach_money",
                                                                    "credit_card",
                                                                    "account_balance",
                                                                    "receipt",
                                                                    "card_giftcard",
                                                                    "local_offer",
                                                                    "block",
                                                                    "more_horiz",
                                                                    "search",
                                                                    "visibility",
                                                                    "sync",
                                                                    "link",
                                                                    "image",
                                                                    "settings",
                                                                    "build",
                                                                    "vpn_key",
                                                                    "hourglass_empty",
                                                                    "done",
                                                                    "done_all",
                                                                    "close",
                                                                    "pause",
                                                                    "play_arrow",
                                                                    "lens"};

}  // namespace

int TQorvanResource::Pixels(TQorvanPNGSize size)
{
    return std::array{16, 24, 32, 64}[size];
}

QString TQorvanResource::IconName(TQorvanPNGIcon icon)
{
    return icon >= 0 && icon < IconCount ? Names[icon] : "";
}

QColor TQorvanResource::IconColor(TQorvanPNGIcon icon, const QColor& usual)
{
    static const QHash<QString, QColor> own{{"check_circle", Look::Success}, {"trending_up", Look::Success},
                                            {"cancel", Look::Danger},        {"block", Look::Danger},
                                            {"trending_down", Look::Danger}, {"warning", Look::Accent},
                                            {"error", Look::Accent},         {"star", Look::Accent}};
    return own.value(IconName(icon), usual);
}

QPixmap TQorvanResource::GetPNG(TQorvanPNGIcon icon, TQorvanPNGSize size)
{
    const QString name = IconName(icon);
    return name.isEmpty() ? QPixmap() : Icons::Icon(name, IconColor(icon, Look::Text)).pixmap(Pixels(size));
}
