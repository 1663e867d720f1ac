// What a search tag is made of. The files in find/tags describe each tag's query and columns as a Lookup; the engine
// adds the selection, the limit and the narrowing, and runs it.
#pragma once

#include "core/Tag.h"
#include "find/FindOptions.h"
#include "find/SearchTag.h"
#include "session/BC_Usersession.h"
#include "session/Branch.h"
#include "session/Dc_Functions.h"
#include "session/options/Options.h"

#include <variant>

struct LookupColumn
{
    Sql Expression;
    std::variant<std::monostate, Tag, QString> Caption = {};
    int Width = 0;  // 0: that of the field
    bool Visible = true;
    bool Withheld = false;  // blank in JSON
};

LookupColumn Shown(const Sql& expression, Tag caption, int width = 0);
LookupColumn Shown(const Sql& expression, const QString& caption, int width = 0);
LookupColumn Hidden(const Sql& expression);
// The column as it is for a user who has the right; for any other it is hidden and withheld.
LookupColumn Guarded(LookupColumn column, bool hasRight);

struct KeyFields
{
    QString Id = {};
    QString Value = {};
    QString Extra = {};
    QString Total = {};
};

struct Lookup
{
    KeyFields Keys = {};
    QList<LookupColumn> Columns = {};
    Sql From = {};
    Sql Match = "true";  // what the text asks for
    Sql Filter = {};     // begins with "and", and holds for selected rows too
    Sql Grouping = {};   // "group by" and "having"
    Sql Order = {};
    QStringList NarrowBy = {};
    QString NarrowTo = {};  // the search text, when empty
    Sql SelectionId = {};   // set by the tags that take part in multi-selection
    Sql AllFieldsOf = {};   // the table whose other columns GetAllFields adds
    bool Distinct = false;
    bool HijriDates = false;
};

// One call of find, as the tags see it.
struct Search
{
    // The pattern of the text and the match kind.
    Sql Pattern() const;
    // One of the expressions fits the pattern.
    Sql Like(const QList<Sql>& expressions) const;
    // One of the names holds the words of the text, whatever the match kind.
    Sql Contains(const Sql& arabicName, const Sql& latinName) const;
    // Code and name together fit the pattern, in either language.
    Sql CodeAndName(const Sql& code, char separator, const Sql& arabicName, const Sql& latinName) const;
    // One of the expressions is the text.
    Sql Equals(const QList<Sql>& expressions) const;
    // An order that puts those rows first.
    Sql ExactFirst(const QList<Sql>& expressions, const Sql& then = {}) const;

    // The name in the session's language as a column, by default under the name of the Arabic one.
    Sql Name(const Sql& arabicName, const Sql& latinName, const Sql& alias = {}) const;
    // A column that is named after its caption.
    Sql Captioned(const Sql& expression, Tag caption) const;
    LookupColumn Balance(const Sql& expression, int width = 0) const;

    // These begin with "and", or are empty.
    Sql WithinLevel(const Sql& column = "per_level") const;
    Sql OutsideSubtree(int root, const TreeTable& tree) const;

    Tu_session& Session;
    const TBc_Functions& Functions;
    const TBC_branch& Branch;
    const TBC_Options& Company;
    FindOptions& Options;  // a few tags are presets of others, and leave their options behind
    QString Text;
    int Kind;
    bool GetAllFields;
};

// Conditions on options, which begin with "and". An id of 0 and an empty list or condition give none.
Sql OnlyId(const Sql& column, int id);
Sql ExceptId(const Sql& column, int id);
Sql OnlyIds(const Sql& column, const IdList& ids);
Sql ExceptTexts(const Sql& column, const QStringList& texts);
Sql Also(const Sql& condition);

struct BillScope
{
    Sql Table = "bill";
    bool ReferenceTypes = false;  // the types that may be referred to, not those that may be written
    bool AnyBranch = false;
};
// The bills that the user may see, in a query that joins bill_type; begins with "and".
Sql VisibleBills(const Search& search, const BillScope& scope = {});

// The balance of an account without the dust that older files have gathered.
Sql AccountBalance();
Sql RoundedAccountBalance();

// The commonest lookup: a hidden id and a name.
struct NameList
{
    enum Ordering
    {
        Unordered,
        ById,
        ExactThenId
    };

    Sql Table;
    Sql Id;
    Sql Name;
    Sql LatinName = {};
    Tag Caption = {};
    int Width = 0;
    Sql Filter = {};
    Ordering Order = Unordered;
    bool AlwaysContains = false;  // ignores the match kind
    bool NameFirst = false;
    bool Narrows = false;
};
Lookup Named(const Search& search, const NameList& list);
// A list whose name comes first, and in which an exact name leads and narrows.
Lookup NamedExactly(const Search& search, NameList list);

// For a tag whose caller has not named the table.
Lookup NothingToSearch();

// A tree of groups that are shown as "code - name".
Lookup CodedGroups(const Search& search, const char* table, const Sql& alias, int exceptGroupId);

// "select 1 as id, 'text' as name union ...", which has no row for an empty list.
Sql FixedRows(const QList<std::pair<int, QString>>& rows, const Sql& idAlias, const Sql& textAlias);

using TagTable = std::vector<std::pair<int, Lookup (*)(const Search&)>>;
TagTable AccountTags();
TagTable AddressTags();
TagTable BillTags();
TagTable CatalogueTags();
TagTable ClientTags();
TagTable DocumentTypeTags();
TagTable MaterialTags();
TagTable OrderTags();
TagTable OrganisationTags();
TagTable PaymentTags();
TagTable PointOfSaleTags();
TagTable ReportTags();
TagTable StockTags();
