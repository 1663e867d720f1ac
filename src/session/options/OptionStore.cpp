// Reads and writes single options of the company, a user, this computer and the field device.
#include "platform/ComputerInfo.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/Languages.h"
#include "session/options/AccountNameOption.h"
#include "session/options/Options.h"

namespace {

// The one user option that all users share; it is stored under user 0.
constexpr int SharedUserOption = 56;

QString TableName(OptionTable table)
{
    switch (table) {
    case OptionTable::Branch:
        return "branch_a_options";
    case OptionTable::Temporary:
        return "temp_a_options";
    default:
        return "a_options";
    }
}

QString TableName(UserOptionTable table)
{
    return table == UserOptionTable::Branch ? "branch_user_options" : "user_options";
}

// The display name of accounts runs as SQL wherever accounts are listed, so only its own forms are stored. Key and
// value are checked as they will be stored, trimmed of blanks and control characters, and the key is compared as the
// option tables compare it, which takes "showingAccName " and the like for the same row.
bool StorableOption(Tconnection& connection, const QString& key, const QString& value)
{
    const TQuery stored = connection.Query(Sql("select {} = {} as account_name, {} as stored_value", QuotedSqlStr(key),
                                               QString(AccountNameOptionKey), QuotedSqlStr(value)));
    return !stored["account_name"].AsBoolean() ||
           ParseAccountNameOption(stored["stored_value"].AsString(), AccountNameColumns(connection)).has_value();
}

QString ThisComputer()
{
    return GetComputerNameStr().toUpper();
}

Sql ComputerOption(int controlId)
{
    return Sql("CONTROL_ID = {} and upper(COMPUTER_NAME) = {}", controlId, QuotedSqlStr(ThisComputer()));
}

}  // namespace

Sql TDC_Options::AccountNameColumn() const
{
    if (!FAccountName)
        FSession.Refuse(AccountNameRefusal, 9940_tag);
    // The name that the option shows is the one of the screen's language.
    return FSession.LanguagesList->Selected().IsArabicLang() ? *FAccountName : *FLatinAccountName;
}

Tconnection& TDC_Options::Connection() const
{
    return *FSession.Connection;
}

QString TDC_Options::GetOption_Account(Tconnection& connection, const QString& key, const QString& fallback,
                                       OptionTable table)
{
    return connection.RunSelect(Sql("set @res = null; call acc_GetOption({}, {}, {}, @res); select @res",
                                    QuotedSqlStr(key), QuotedSqlStr(fallback), TableName(table)),
                                "");
}

bool TDC_Options::SaveOption_account(Tconnection& connection, const QString& key, const QString& value,
                                     OptionTable table)
{
    if (!StorableOption(connection, key, value))
        throw EAccountException("The display name of accounts may only be a column of the account table, CONCAT of "
                                "such columns and quoted texts, or IFNULL of two of them",
                                AccountNameRefusal);
    return connection.RunCommand(
        Sql("call acc_SaveOption({}, {}, {})", QuotedSqlStr(key), QuotedSqlStr(value), TableName(table)));
}

QString TDC_Options::GetOption(const QString& key, const QString& fallback, OptionTable table) const
{
    return GetOption_Account(Connection(), key, fallback, table);
}

bool TDC_Options::SaveOption(const QString& key, const QString& value, OptionTable table) const
{
    if (!StorableOption(Connection(), key, value))
        FSession.Refuse(AccountNameRefusal, 9940_tag);
    return SaveOption_account(Connection(), key, value, table);
}

int TDC_Options::UserOf(int controlId, int userId) const
{
    if (controlId == SharedUserOption)
        return 0;
    return userId != 0 ? userId : FSession.user->UserID;
}

QString TDC_Options::ReadUserOption(int controlId, const QString& fallback, int userId, UserOptionTable table) const
{
    const QString qualifiedTable = Connection().Database() + u'.' + TableName(table);
    return Connection().RunSelect(Sql("set @res = null; call acc_ReadUserOption({}, {}, {}, {}, @res); select @res",
                                      controlId, QuotedSqlStr(fallback), UserOf(controlId, userId), qualifiedTable),
                                  "");
}

bool TDC_Options::WriteUserOption(int controlId, const QString& value, int userId, UserOptionTable table,
                                  Tconnection* connection) const
{
    return (connection ? *connection : Connection())
        .RunCommand(Sql("replace into {} (USER_ID, CONTROL_ID, CONTROL_VALUE) values ({}, {}, {})",
                        Identifier(TableName(table)), UserOf(controlId, userId), controlId, QuotedSqlStr(value)));
}

QString TDC_Options::ReadComputerOption(Tconnection& connection, int controlId, const QString& fallback)
{
    try {
        return connection.RunSelect(
            Sql("select CONTROL_VALUE from controls_options where {}", ComputerOption(controlId)), fallback);
    } catch (const EDatabaseError&) {
        return {};
    }
}

bool TDC_Options::WriteComputerOption(Tconnection& connection, int controlId, const QString& value)
{
    const Sql option = ComputerOption(controlId);
    return connection.RunCommand(Sql(R"(update controls_options set CONTROL_VALUE = {} where {};
                                        insert into controls_options (USER_ID, CONTROL_ID, CONTROL_VALUE, COMPUTER_NAME)
                                        select 0, {}, {}, {} from dual
                                        where not exists (select 1 from controls_options where {}))",
                                     QuotedSqlStr(value), option, controlId, QuotedSqlStr(value),
                                     QuotedSqlStr(ThisComputer()), option));
}

QString TDC_Options::get_pocketoptions(int code, const QString& fallback) const
{
    return Connection().RunSelect(
        Sql("select option_value from tbl_pocket_options where option_code = {} order by option_id limit 1", code),
        fallback);
}

bool TDC_Options::SavePocketOption(Tconnection& connection, int code, const QString& value)
{
    return connection.RunCommand(Sql(R"(update tbl_pocket_options set option_value = {} where option_code = {};
                                        insert into tbl_pocket_options (option_code, option_value)
                                        select {}, {} from dual
                                        where not exists (select 1 from tbl_pocket_options where option_code = {}))",
                                     QuotedSqlStr(value), code, code, QuotedSqlStr(value), code));
}
