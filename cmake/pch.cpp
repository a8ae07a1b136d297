// The unit that builds the shared precompiled header (talu_pch in cmake/TaluTargets.cmake).
