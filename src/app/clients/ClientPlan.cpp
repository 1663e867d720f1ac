#include "app/clients/ClientPlan.h"

#include "app/clients/ClientList.h"
#include "core/ui/Icons.h"

namespace {

constexpr int Margin = 40;
constexpr int MarkerRadius = 14;
constexpr int Reach = Look::TouchTarget / 2;

QRect MarkerRect(QPoint spot)
{
    return {spot - QPoint(MarkerRadius, MarkerRadius), QSize(2 * MarkerRadius, 2 * MarkerRadius)};
}

}  // namespace

void ClientPlan::SetChosen(int index)
{
    FChosen = index;
    update();
}

QList<std::optional<QPoint>> ClientPlan::Spots() const
{
    const QPointF device(FApp.Position().Longitude.toDouble(), FApp.Position().Latitude.toDouble());
    if (device.x() == 0 || device.y() == 0)
        return {};
    QPolygonF places{device};
    for (const TClient& client : FList.Clients())
        if (client.HasPlace())
            places << QPointF(client.Lon(), client.Lat());
    const QRectF bounds = places.boundingRect();
    if (bounds.isNull())
        return {};

    // Places in one straight line give an infinite scale across it, so the other one holds.
    const double scale = std::min((width() - 2 * Margin) / bounds.width(), (height() - 2 * Margin) / bounds.height());
    const auto spotOf = [&](QPointF place) {
        const QPointF offset = (place - bounds.center()) * scale;
        return rect().center() + QPointF(offset.x(), -offset.y()).toPoint();
    };
    QList<std::optional<QPoint>> spots;
    for (const TClient& client : FList.Clients())
        spots << (client.HasPlace() ? std::optional(spotOf({client.Lon(), client.Lat()})) : std::nullopt);
    return spots << spotOf(device);
}

void ClientPlan::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Look::FillRounded(painter, rect(), ThemeColorBG3());
    if (!FApp.Position().IsKnown()) {
        painter.setPen(Look::MutedText);
        Look::DrawText(painter, rect(), FApp.TranslateTag(9952_tag), Qt::AlignCenter, layoutDirection());
    }
    const QList<std::optional<QPoint>> spots = Spots();
    if (spots.isEmpty())
        return;

    const auto paintMarker = [&](int index) {
        if (!spots[index])
            return;
        const QRect marker = MarkerRect(*spots[index]);
        if (index == FChosen)
            Look::FillRounded(painter, marker.adjusted(-6, -6, 6, 6), PrimaryShade(6), MarkerRadius + 6);
        if (FList.Clients()[index].TodayVisitId != 0)
            Icons::Paint(painter, marker, "check_circle", AccentShade(5));
        else
            Icons::Paint(painter, marker, "place", index == FChosen ? Look::Text : PrimaryShade(3));
    };
    for (int index = 0; index < FList.Clients().size(); ++index)
        paintMarker(index);
    PaintNames(painter, spots);
    if (FChosen >= 0)
        paintMarker(FChosen);
    Icons::Paint(painter, MarkerRect(*spots.last()), "local_shipping", Look::Text);
}

// The chosen client comes first; a name that would cover another name or a marker is left out.
void ClientPlan::PaintNames(QPainter& painter, const QList<std::optional<QPoint>>& spots) const
{
    QRegion taken;
    for (const std::optional<QPoint>& spot : spots)
        if (spot)
            taken += MarkerRect(*spot);
    const auto paint = [&](int index, bool chosen) {
        if (!spots[index])
            return;
        const QString& name = FList.Clients()[index].Name;
        painter.setFont(Look::Font(std::max(SmallestFontSize, GetFontSize() - (chosen ? 1 : 3)), chosen));
        QRect box({}, Look::TextSize(painter.font(), name) + QSize(12, 0));
        box.moveTo(std::max(0, std::min(spots[index]->x() - box.width() / 2, width() - box.width())),
                   spots[index]->y() + MarkerRadius + 2);
        if (chosen)
            Look::FillRounded(painter, box, PrimaryShade(6), 6);
        else if (taken.intersects(box))
            return;
        taken += box;
        painter.setPen(chosen ? Look::Text : BackgroundShade(2));
        Look::DrawText(painter, box, name, Qt::AlignCenter, layoutDirection());
    };
    if (FChosen >= 0)
        paint(FChosen, true);
    for (int index = 0; index < FList.Clients().size(); ++index)
        if (index != FChosen)
            paint(index, false);
}

void ClientPlan::mouseReleaseEvent(QMouseEvent* event)
{
    const QList<std::optional<QPoint>> spots = Spots();
    int nearest = -1;
    double least = Reach;
    for (int index = 0; index < spots.size() - 1; ++index) {
        if (const double away = spots[index] ? QLineF(*spots[index], event->position()).length() : least;
            away < least) {
            least = away;
            nearest = index;
        }
    }
    if (nearest >= 0)
        emit ClientTapped(nearest);
}
