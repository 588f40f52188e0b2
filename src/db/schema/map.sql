-- The universe database (map.db).  Built by corvane-import-sde from the
-- static data export; Corvane only reads it, except for regions.color.
CREATE TABLE solarSystems (
  solarSystemID   INTEGER PRIMARY KEY,
  solarSystemName TEXT NOT NULL,
  constellationID INTEGER NOT NULL,
  regionID        INTEGER NOT NULL,
  X               REAL NOT NULL,
  Y               REAL NOT NULL,
  Z               REAL NOT NULL,
  security        REAL NOT NULL,
  factionID       INTEGER,            -- NULL when the system has no faction
  luminosity      REAL NOT NULL
);
CREATE TABLE regions (
  regionID   INTEGER PRIMARY KEY,
  regionName TEXT NOT NULL,
  color      INTEGER NOT NULL DEFAULT 0 -- 0x00BBGGRR; 0 or less = the map's "System" colour
);
CREATE TABLE constellations (
  constellationID   INTEGER PRIMARY KEY,
  constellationName TEXT NOT NULL,
  X                 REAL NOT NULL,
  Y                 REAL NOT NULL,
  Z                 REAL NOT NULL,
  regionID          INTEGER NOT NULL,
  factionID         INTEGER
);
CREATE TABLE jumps (
  fromSolarSystemID INTEGER NOT NULL,
  toSolarSystemID   INTEGER NOT NULL
);
CREATE TABLE stations (
  StationID     INTEGER PRIMARY KEY,
  StationName   TEXT NOT NULL,
  OperationID   INTEGER,
  CorporationID INTEGER,
  SolarSystemID INTEGER
);
CREATE TABLE agents (
  AgentID       INTEGER PRIMARY KEY,
  AgentName     TEXT NOT NULL,
  Quality       INTEGER NOT NULL DEFAULT 0,
  Level         INTEGER NOT NULL,
  StationID     INTEGER,
  CorporationID INTEGER,
  DivisionID    INTEGER
);
CREATE TABLE corporations (
  corporationID   INTEGER PRIMARY KEY,
  corporationName TEXT NOT NULL
);
CREATE TABLE factions (
  factionID   INTEGER PRIMARY KEY,
  factionName TEXT NOT NULL
);
CREATE TABLE factionCorporations (
  FactionID     INTEGER NOT NULL,
  CorporationID INTEGER NOT NULL
);
CREATE INDEX factionCorporations_corporation ON factionCorporations (CorporationID);
CREATE TABLE divisions (
  DivisionID   INTEGER PRIMARY KEY,
  DivisionName TEXT NOT NULL
);
CREATE TABLE stationServices (
  serviceID   INTEGER PRIMARY KEY,       -- a single bit
  serviceName TEXT NOT NULL
);
CREATE TABLE stationOperationServices (
  operationID INTEGER NOT NULL,
  serviceID   INTEGER NOT NULL,
  PRIMARY KEY (operationID, serviceID)
);
CREATE TABLE implants (
  implantID   INTEGER PRIMARY KEY,
  implantName TEXT NOT NULL,
  attribute   TEXT NOT NULL DEFAULT '',
  bonus       INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE corporationImplants (
  corporationID INTEGER NOT NULL,
  implantID     INTEGER NOT NULL,
  agentLevel    INTEGER NOT NULL
);
