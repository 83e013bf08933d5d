-- The timeline reads the readings of one import by time window.
CREATE INDEX IX_ST_11100_TIME ON ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11116_TIME);
