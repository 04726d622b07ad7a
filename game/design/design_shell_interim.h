// Stand-ins of the ways back from a Design Room test battle, until the Design Room screen is built (INTERIM.md): the
// game program binds port_front_design_launch_failed and port_front_return_to_design to kest::neutral
// (game/shell/program/program_bindings.cpp), so they do nothing.
#pragma once
