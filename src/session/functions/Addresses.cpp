// Between addresses, the areas drawn for them and positions.
#include "core/QorvanConnection.h"
#include "session/Dc_Functions.h"
#include "session/Trees.h"

namespace {

constexpr TreeTable Addresses{"client_address", "ca_id", "ca_fatherid"};

// By ca_type.
constexpr std::array Levels{&AddressNames::Country, &AddressNames::City, &AddressNames::Street, &AddressNames::Region};

// The condition for the rows at that level of the address; a part without a name may be any.
Sql AtLevel(const AddressNames& address, int level)
{
    const QString& name = address.*Levels[level];
    const Sql place =
        level == 0 ? Sql("ca_type = 0")
                   : Sql("ca_fatherid in (select ca_id from client_address where {})", AtLevel(address, level - 1));
    return place + SqlIf(!name.isEmpty(), Sql("and ca_name = {}", QuotedSqlStr(name)));
}

}  // namespace

std::optional<AddressArea> TDc_Functions::GetPolygon(const AddressNames& address) const
{
    for (int level = Levels.size() - 1; level >= 0; --level) {
        const QString& name = address.*Levels[level];
        if (name.isEmpty())
            continue;
        const TQuery area = Connection().Query(
            Sql("select ca_lat, ca_long from client_address where ca_long != '' and {} order by ca_id limit 1",
                AtLevel(address, level)));
        if (!area.IsEmpty())
            return AddressArea{area[0].AsString(), area[1].AsString(), name};
    }
    return {};
}

// By the even-odd rule: a point is inside when an odd number of edges cross the horizontal line to its left.
bool TDc_Functions::pointInPolygon(const FloatArray& polyX, const FloatArray& polyY, Extended x, Extended y)
{
    const qsizetype corners = std::min(polyX.size(), polyY.size());
    bool inside = false;
    for (qsizetype i = 0, j = corners - 1; i < corners; j = i++) {
        if ((polyY[i] < y) != (polyY[j] < y))
            inside ^= polyX[i] + (y - polyY[i]) / (polyY[j] - polyY[i]) * (polyX[j] - polyX[i]) < x;
    }
    return inside;
}

std::optional<AddressNames> TDc_Functions::CoordinatesToAddress(const QString& latitude, const QString& longitude) const
{
    const auto north = TryStrToFloat(latitude);
    const auto east = TryStrToFloat(longitude);
    if (!north || !east)
        return {};
    const Sql select(R"(select ca_id from client_address
                        where Acc_IsPositionInPolygon({}, {}, ca_lat, ca_long)
                        order by ca_type desc, ca_id limit 1)",
                     *north, *east);
    return GetClientAddressDetails(Connection().RunSelect(select, 0));
}

std::optional<AddressNames> TDc_Functions::GetClientAddressDetails(int addressId) const
{
    std::optional<AddressNames> names;
    for (const int id : LineToRoot(Addresses, addressId)) {
        const TQuery part = Connection().Query(Sql("select ca_type, ca_name from client_address where ca_id = {}", id));
        if (part.IsEmpty())
            break;
        if (!names)
            names.emplace();
        if (const std::size_t level = part[0].AsInteger(); level < Levels.size())
            (*names).*Levels[level] = part[1].AsString();
    }
    return names;
}
