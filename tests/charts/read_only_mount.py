"""A folder mounted read-only in a private mount namespace, for runs that must meet a charts
folder the device can read but not write (root can write through file modes)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import process_group  # noqa: E402


def hold(folder):
    """(holder, None): a process holding the namespace, in which `folder` is read-only; the
    caller ends it (process_group.kill). (None, why) when this machine does not allow it."""
    holder, why = process_group.mount_namespace_holder(folder, 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0"')
    if not holder:
        return None, "a read-only mount in a mount namespace (needs root): " + why
    return holder, None


def inside(holder):
    """The command prefix that runs a program in the holder's namespace."""
    return ["nsenter", "-t", str(holder.pid), "-m", "--"]
