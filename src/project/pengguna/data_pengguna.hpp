// The per-user data folder that holds the settings sets, the recent files, the command
// history and the logs, with the move of data kept under the organisation's older name.
#pragma once

#include <string>
#include <string_view>

namespace kavreno::project {

// The base folder for per-user data: APPDATA when it holds an absolute path, else
// XDG_DATA_HOME when it holds an absolute path, else the home folder joined with
// ".local" and "share". A relative value counts as unset, as the XDG rules require:
// it would name a different folder in every working directory. The home folder is
// HOME when absolute, else the user's entry in the password database; the home
// folder is looked up only when neither variable serves. No home folder at all
// raises OsError (NotFound).
std::string _folder_dasar();

// The data folder: the base folder joined with "Merunda" and "Kavreno". Before it
// answers it moves what an older folder ("Palumer" in place of "Merunda") still
// holds into it. It only names the folder; callers that write create it first.
std::string _folder_data();

// Moves the content of the folder lama into the folder baru file by file (each as one
// rename, never over an existing entry of baru: the data already there wins), then
// deletes lama with every old copy left in it and removes lama's parent when it has
// become empty. Does nothing when lama is not a folder. Any operating-system failure
// ends it silently; what was moved stays moved and the next call goes on from there.
void _pindah_data_lama(const std::string& baru, const std::string& lama);

// Creates a folder with every missing parent, each new one readable by its owner
// only (0700); an existing folder is no error, an existing file in the way is.
// Raises OsError.
void buat_folder(const std::string& path);

// Creates a folder that must be private to this user, in a place others can write
// to (the temporary folder): its parents as buat_folder does, then the folder itself
// with 0700. An existing folder is accepted only when it is a real folder (not a link)
// owned by this user; its permissions are then narrowed to 0700. Anything else raises
// OsError (AccessDenied), so that nobody can plant a folder or a link where our files go.
void buat_folder_pribadi(const std::string& path);

// The system's temporary folder (TMPDIR and its kin, else /tmp).
std::string folder_sementara();

// A path joined with one more component; an absolute component replaces the path.
std::string gabung(std::string_view a, std::string_view b);

// The folder part of a path ("." for a bare name, "/" for a name in the root).
std::string folder_dari(std::string_view path);

}  // namespace kavreno::project
