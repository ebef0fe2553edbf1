// A VFS that passes everything to the default one but asks a hook before each write, so tests can
// make the disk "full" at the exact place where a full disk would hurt: the file writes.
#include "fault_vfs.h"

#include <atomic>
#include <cstring>
#include <string>

namespace profile {
namespace {

// Wraps SQLite's default VFS so that a caller's hook can make chosen file writes fail.
// Constructing a FaultVfsState registers a VFS whose pAppData points back to that state; Open
// copies this pointer into every file it opens, which is how WriteF reaches the hook. SQLite holds
// a FaultFile, and each file method forwards to the real file stored directly behind it in the
// same allocation. The state must outlive every connection opened through its name, since both the
// VFS and its open files point into it.
struct FaultFile {
  sqlite3_file base;  // must come first: SQLite sees this
  sqlite3_file* real;
  FaultVfsState* state;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// A real file without methods was never opened, so there is nothing to close and the answer is
// SQLITE_OK. Clearing pMethods afterwards marks the wrapper as closed too.
int Close(sqlite3_file* f) {
  sqlite3_file* r = Real(f);
  int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}
int ReadF(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return Real(f)->pMethods->xRead(Real(f), buf, n, off);
}
int WriteF(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  auto* ff = reinterpret_cast<FaultFile*>(f);
  // An empty hook lets every write through. When the hook returns true, no byte reaches the real
  // file, so the failure leaves no partial write behind. The database, its journal and its log all
  // pass here if opened through this VFS; truncation, syncing and the shared-memory calls do not
  // ask the hook.
  if (ff->state->hook && ff->state->hook()) return SQLITE_FULL;
  return ff->real->pMethods->xWrite(ff->real, buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int LockF(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int UnlockF(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), off, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), off, p); }

// The entries are positional and must keep the order of sqlite3_io_methods. Version 3 tells SQLite
// that the shared-memory methods, which WAL mode needs, and Fetch and Unfetch are present.
const sqlite3_io_methods kMethods = {
    3,        Close,     ReadF,       WriteF,      Truncate,     Sync,
    FileSize, LockF,     UnlockF,     CheckReserved, FileControl, SectorSize,
    DeviceCharacteristics, ShmMap, ShmLock,     ShmBarrier,   ShmUnmap,     Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* state = static_cast<FaultVfsState*>(vfs->pAppData);
  auto* ff = reinterpret_cast<FaultFile*>(f);
  // The real file begins right after the wrapper, in the extra room that szOsFile reserves.
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  ff->state = state;
  int rc = state->real->xOpen(state->real, name, ff->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so the wrapper has
  // methods exactly when the real file has them.
  f->pMethods = ff->real->pMethods ? &kMethods : nullptr;
  return rc;
}

// Everything but opening goes straight to the real VFS.
int Delete(sqlite3_vfs* v, const char* n, int s) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  // The real VFS gets itself as the argument, not the wrapper, whose pAppData means something
  // else.
  return r->xDelete(r, n, s);
}
int Access(sqlite3_vfs* v, const char* n, int fl, int* out) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  return r->xAccess(r, n, fl, out);
}
int FullPathname(sqlite3_vfs* v, const char* n, int size, char* out) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  return r->xFullPathname(r, n, size, out);
}
void* DlOpen(sqlite3_vfs* v, const char* n) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  return r->xDlOpen(r, n);
}
void DlError(sqlite3_vfs* v, int n, char* msg) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  r->xDlError(r, n, msg);
}
void (*DlSym(sqlite3_vfs* v, void* h, const char* s))(void) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  return r->xDlSym(r, h, s);
}
void DlClose(sqlite3_vfs* v, void* h) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  r->xDlClose(r, h);
}
int Randomness(sqlite3_vfs* v, int n, char* out) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  return r->xRandomness(r, n, out);
}
int Sleep(sqlite3_vfs* v, int us) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  return r->xSleep(r, us);
}
int CurrentTime(sqlite3_vfs* v, double* out) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  return r->xCurrentTime(r, out);
}
int LastError(sqlite3_vfs* v, int n, char* out) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  // A VFS may leave xGetLastError null; 0 then stands for no error code.
  return r->xGetLastError ? r->xGetLastError(r, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) {
  auto* r = static_cast<FaultVfsState*>(v->pAppData)->real;
  return r->xCurrentTimeInt64(r, out);
}

// Atomic, so stores opened on different threads still get distinct VFS names.
std::atomic<unsigned> nextId{0};

}  // namespace

FaultVfsState::FaultVfsState(WriteFault h) : hook(std::move(h)) {
  real = sqlite3_vfs_find(nullptr);
  name = "pallaster-fault-" + std::to_string(nextId++);
  std::memset(&vfs, 0, sizeof vfs);
  vfs.iVersion = 2;
  // SQLite allocates this many bytes per file: with a 24-byte FaultFile and a 120-byte real file,
  // 144.
  vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + real->szOsFile;
  vfs.mxPathname = real->mxPathname;
  // Points into the name member, which must therefore stay unchanged while the VFS is registered.
  vfs.zName = name.c_str();
  vfs.pAppData = this;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = LastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  // The 0 keeps this VFS from becoming the default, so only connections that ask for it by name
  // meet the hook.
  registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
}

FaultVfsState::~FaultVfsState() {
  if (registered) sqlite3_vfs_unregister(&vfs);
}

}  // namespace profile
