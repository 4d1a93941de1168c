#pragma once
// Packed groups: the byte layouts that cross a library or process boundary (the rate query,
// the bridge's shared memory, the customer record, the identity groups). A group is declared
// between QM_PACKED_BEGIN and QM_PACKED_END, and its size and every field's offset and size are
// checked by the compiler, so that a layout that drifts fails the build instead of a peer.
//
//   QM_PACKED_BEGIN
//   struct CUSTOMERREC {
//       int32_t VERSION;
//       qm::rt::FixedText<40> NAME;
//   };
//   QM_PACKED_END
//   QM_GROUP_SIZE(CUSTOMERREC, 44);
//   QM_GROUP_AT(CUSTOMERREC, NAME, 4, 40);
//
// Fields of a packed group may sit at any address: read a number through a copy (`+g.VERSION`
// in an assertion, `int32_t v = g.VERSION;`), never bind a reference or a pointer to it.

#include <cstddef>

#define QM_PACKED_BEGIN _Pragma("pack(push, 1)")
#define QM_PACKED_END _Pragma("pack(pop)")

// The group is exactly `bytes` long and needs no alignment.
#define QM_GROUP_SIZE(group, bytes)                          \
    static_assert(sizeof(group) == (bytes), #group " size"); \
    static_assert(alignof(group) == 1, #group " is packed")

// The field starts at byte `offset` of the group and is `bytes` long.
#define QM_GROUP_AT(group, field, offset, bytes)                                    \
    static_assert(offsetof(group, field) == (offset), #group "." #field " offset"); \
    static_assert(sizeof(group::field) == (bytes), #group "." #field " size")
