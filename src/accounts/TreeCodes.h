// The codes of tree cards: a child's code is its father's, followed by a running number of a fixed width.
#pragma once

#include "session/Trees.h"

struct CodedTree
{
    TreeTable Tree;
    const char* CodeColumn;
    // Where the children's codes differ in width, the numbering goes on from the narrowest. Accounts and cost centres
    // go on from the widest, and at the top from the code that sorts last.
    bool ContinueWidest = false;
};

namespace Coded {
constexpr CodedTree Accounts{Tree::Accounts, "acc_code", true};
constexpr CodedTree CostCentres{Tree::CostCentres, "cc_Code", true};
constexpr CodedTree Stores{Tree::Stores, "storage_code"};
}  // namespace Coded

// The next code that no row of the table has. A father of 0 or -1 asks for a top code.
QString GenerateTreeCode(Tconnection& connection, const CodedTree& tree, int fatherId);
// Whether a node's code is as long as the longest of its siblings'. `condition` begins with "and".
bool IsCodeAsLongAsSiblings(Tconnection& connection, const CodedTree& tree, int id, const Sql& condition = {});
// Numbers all below a node from 1 again, in the order of their codes; the child `placeLast` goes behind its siblings.
void ReEncodeTree(Tconnection& connection, const CodedTree& tree, int id, int placeLast = 0);
// Gives every store below one (0: all stores) a new code, behind the greatest of its siblings'.
void RebuildStorageCodes(Tconnection& connection, int storeId);
