#include "progress/GameSession.h"

namespace rv::progress {
namespace {

GameSession* current = nullptr;

}  // namespace

GameSession* GameSession::Current() {
  return current;
}

void GameSession::SetCurrent(GameSession* session) {
  current = session;
}

void GameSession::RequestLevel(int level) {
  if (current != nullptr) {
    current->RequestRace({level, current->ChosenCar(), 0});
  }
}

}  // namespace rv::progress
