-- The user's database (custom.db), created on first start.
CREATE TABLE groups (
  ID          INTEGER PRIMARY KEY,
  name        TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT ''
);
CREATE TABLE systemGroups (
  systemID INTEGER NOT NULL,
  groupID  INTEGER NOT NULL
);
CREATE INDEX systemGroups_system ON systemGroups (systemID);
CREATE TABLE officeGroups (
  ID    INTEGER PRIMARY KEY,
  name  TEXT NOT NULL DEFAULT '',
  color INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE stationOffices (
  stationID     INTEGER NOT NULL,
  officeGroupID INTEGER NOT NULL
);
CREATE TABLE systemNotes (
  systemID INTEGER NOT NULL,
  NoteType INTEGER NOT NULL DEFAULT 0,
  entityID INTEGER NOT NULL DEFAULT 0,
  noteText TEXT NOT NULL DEFAULT ''
);
CREATE INDEX systemNotes_system ON systemNotes (systemID);
CREATE TABLE stationNotes (
  stationID   INTEGER NOT NULL,
  stationNote TEXT NOT NULL DEFAULT ''
);
CREATE INDEX stationNotes_station ON stationNotes (stationID);
CREATE TABLE agentNotes (
  agentID   INTEGER NOT NULL,
  agentNote TEXT NOT NULL DEFAULT '',
  myAgent   INTEGER NOT NULL DEFAULT 0   -- boolean
);
CREATE INDEX agentNotes_agent ON agentNotes (agentID);
CREATE TABLE systemBlocks (
  systemID    INTEGER NOT NULL,
  tresHold    INTEGER NOT NULL,
  description TEXT NOT NULL DEFAULT ''
);
CREATE INDEX systemBlocks_system ON systemBlocks (systemID);
CREATE TABLE routes (
  ID          INTEGER PRIMARY KEY,
  entityID    INTEGER NOT NULL DEFAULT 0,
  description TEXT NOT NULL DEFAULT ''
);
CREATE TABLE routeSystems (
  routeID   INTEGER NOT NULL,
  systemID  INTEGER NOT NULL,
  idx       INTEGER NOT NULL,
  RouteType INTEGER NOT NULL
);
CREATE INDEX routeSystems_route ON routeSystems (routeID);
