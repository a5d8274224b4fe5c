// Compiled by the layering checks with the include paths of one layer; QV_PROBE_INCLUDE names a
// header of a layer above it, which that layer must not find.
#include QV_PROBE_INCLUDE
