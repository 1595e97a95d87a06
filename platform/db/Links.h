#pragma once
// A two-way link between one owner and many members (a connection and its data sets, a data set
// and its data sources, ...): each member points at its owner, and the owner lists its members so
// that it can tell them, or let them go, when it changes or goes itself.

#include <algorithm>
#include <vector>

namespace db {

// An owner's list of its members. Only Relink changes it.
template <class Member> class LinkList {
public:
    LinkList() = default;
    LinkList(const LinkList&) = delete;
    LinkList& operator=(const LinkList&) = delete;

    // A copy: a member may leave the list while the copy is walked.
    std::vector<Member*> Items() const { return items_; }
    bool Holds(const Member* member) const { return std::ranges::find(items_, member) != items_.end(); }

private:
    template <class Owner, class M> friend bool Relink(Owner*&, Owner*, M*, LinkList<M> Owner::*);
    std::vector<Member*> items_;
};

// Points `member`'s `link` at `owner` (or at none), moving the member from the list of the owner
// it had to `owner`'s `list`. False when it already pointed there.
template <class Owner, class Member>
bool Relink(Owner*& link, Owner* owner, Member* member, LinkList<Member> Owner::*list)
{
    if (link == owner)
        return false;
    if (link)
        std::erase((link->*list).items_, member);
    link = owner;
    if (link)
        (link->*list).items_.push_back(member);
    return true;
}

} // namespace db
