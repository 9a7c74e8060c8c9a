/*
 * Static front for one PreferenceStore shared by the whole process. Reads test the pointer
 * themselves and stay quiet without a store, while writes, deletes and Save get it through
 * StoreForWrite, which logs when it is missing. Values are not cached here.
 */
#include "platform/prefs/PlayerPrefs.h"

#include "platform/core/Log.h"

namespace rv {
namespace {

// Not owned: replacing or clearing it neither saves nor deletes the store it pointed to.
PreferenceStore* g_store = nullptr;

// Every write without a store says so: a silent no-op would hide lost progress.
PreferenceStore* StoreForWrite() {
  // Logs on each call, not just the first, and still returns null, so the caller must test the
  // result.
  if (g_store == nullptr) {
    Log::Error("PlayerPrefs: no preference store");
  }
  return g_store;
}

}  // namespace

void PlayerPrefs::SetStore(PreferenceStore* store) {
  g_store = store;
}
PreferenceStore* PlayerPrefs::Store() {
  return g_store;
}

int PlayerPrefs::GetInt(std::string_view key, int def) {
  return g_store ? g_store->GetInt(key, def) : def;
}

float PlayerPrefs::GetFloat(std::string_view key, float def) {
  return g_store ? g_store->GetFloat(key, def) : def;
}

std::string PlayerPrefs::GetString(std::string_view key, const std::string& def) {
  return g_store ? g_store->GetString(key, def) : def;
}

bool PlayerPrefs::HasKey(std::string_view key) {
  // Without a store a key counts as absent, which agrees with the getters returning their
  // defaults.
  return g_store ? g_store->HasKey(key) : false;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  if (PreferenceStore* store = StoreForWrite()) {
    store->SetInt(key, value);
  }
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  if (PreferenceStore* store = StoreForWrite()) {
    store->SetFloat(key, value);
  }
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  if (PreferenceStore* store = StoreForWrite()) {
    store->SetString(key, value);
  }
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  if (PreferenceStore* store = StoreForWrite()) {
    store->DeleteKey(key);
  }
}

void PlayerPrefs::DeleteAll() {
  if (PreferenceStore* store = StoreForWrite()) {
    store->DeleteAll();
  }
}

// Counts as a write: without a store it logs the error too.
void PlayerPrefs::Save() {
  if (PreferenceStore* store = StoreForWrite()) {
    store->Save();
  }
}

}  // namespace rv
