// Reading rows through TQuery, against the bare client library. Both sides turn every value into a number, a date or a
// text.
#include "bench/Bench.h"

#include <mysql.h>

namespace {

volatile double Sink;

void ReadThroughQuery(Tconnection& connection, const Sql& select)
{
    const TQuery query = connection.Query(select);
    Extended sum = 0;
    for (const Row& row : query) {
        sum += row["id"].AsInteger() + row["class_id"].AsInteger() + row["store_id"].AsInteger();
        sum += row["code"].AsString().size() + row["name"].AsString().size() + row["latin_name"].AsString().size();
        sum += row["amount"].AsFloat() + row["price"].AsFloat() + row["rate"].AsFloat();
        sum += row["day"].AsDateTime().Days() + row["moment"].AsDateTime().Days() + row["posted"].AsBoolean();
    }
    Sink = double(sum);
}

void ReadBare(MYSQL* handle, const Sql& select)
{
    if (mysql_query(handle, select.Text().toUtf8()))
        throw Exception(mysql_error(handle));
    MYSQL_RES* result = mysql_store_result(handle);
    double sum = 0;
    while (const MYSQL_ROW row = mysql_fetch_row(result)) {
        sum += std::atoi(row[0]) + std::atoi(row[4]) + std::atoi(row[5]);
        sum += double(std::string(row[1]).size() + std::string(row[2]).size() + std::string(row[3]).size());
        sum += std::strtod(row[6], nullptr) + std::strtod(row[7], nullptr) + std::strtod(row[8], nullptr);
        sum += std::atoi(row[9]) + std::atoi(row[10]) + (*row[11] == 'Y');
    }
    mysql_free_result(result);
    Sink = sum;
}

const Benchmark Rows("rows", [] {
    const ConnectionSettings settings = BenchServer();
    Tconnection connection(settings);
    const Sql select = WideTable(connection, 100'000);

    const std::unique_ptr<MYSQL, void (*)(MYSQL*)> handle(mysql_init(nullptr), mysql_close);
    mysql_options(handle.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(handle.get(), settings.Server.toUtf8(), settings.UserName.toUtf8(),
                            settings.Password.toUtf8(), settings.Database.toUtf8(), unsigned(settings.Port), nullptr,
                            0))
        throw Exception(mysql_error(handle.get()));

    Compare(
        "rows", [&] { ReadThroughQuery(connection, select); }, [&] { ReadBare(handle.get(), select); });
});

}  // namespace
