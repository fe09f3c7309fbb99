#pragma once
// How many more threads the process may start, from every limit on them it
// can read before it asks: the user's process limit (RLIMIT_NPROC, which
// the kernel holds every user but root to) and the pids controller of the
// cgroups the process is in (a container's pids limit, a service's
// TasksMax), which holds root too. A cgroup's limit counts the tasks of the
// cgroup and every cgroup under it, so each ancestor's limit binds as well:
// the tightest one is the room. Read from cgroup v2 ("0::/path" in
// /proc/self/cgroup, pids.max and pids.current in its folder) and from a
// v1 "pids" hierarchy where one is mounted.
#include <string>

struct ThreadRoom
{
    // Threads left to start; -1 when no limit holds.
    long left = -1;
    // The limit that leaves the least: "the user's process limit" or "the
    // cgroup's pids.max"; empty when none holds.
    std::string limit;
};

// The room now, from /proc and /sys/fs/cgroup.
ThreadRoom ThreadRoomNow();

// A pids.max file's text: its number, -1 for "max" (no limit), -2 for text
// that is neither.
long PidsMaxValue(const std::string& text);

// The room the pids controller leaves, reading the list of the process's
// cgroups from cgroupList (as /proc/self/cgroup) and the cgroup files under
// mount (as /sys/fs/cgroup); -1 when no limit holds.
long CgroupThreadsLeft(const std::string& cgroupList, const std::string& mount);
