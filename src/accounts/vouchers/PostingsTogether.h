// Whether the postings of a voucher may go in one statement. Off, each goes alone, as a test compares.
#pragma once

struct PostingsTogether
{
    static inline bool Allowed = true;
};
