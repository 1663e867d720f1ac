// The number of a user text in the language files. Code writes it as a literal with the suffix _tag, and the build
// checks that languages/texts.tsv has a row for it.
#pragma once

struct Tag
{
    int Number = 0;

    bool operator==(const Tag&) const = default;
};

consteval Tag operator""_tag(unsigned long long number)
{
    return Tag{static_cast<int>(number)};
}
