// The one source of a precompiled-header target: CMake builds a target's header only for a
// target that compiles something.
