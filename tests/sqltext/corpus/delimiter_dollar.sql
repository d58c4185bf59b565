DELIMITER $$
CREATE FUNCTION price_with_tax(p DECIMAL(10,2)) RETURNS DECIMAL(10,2)
DETERMINISTIC
BEGIN
  RETURN CASE WHEN p > 100 THEN p * 1.2 ELSE p * 1.1 END;
END$$

CREATE PROCEDURE list_cheap()
BEGIN
  SELECT '$$ inside a string' AS s;
  SELECT `we$$ird` FROM t; # hash comment with $$
END $$
DELIMITER ;
CREATE VIEW priced AS SELECT id, price_with_tax(price) AS p FROM t;
SELECT 'done';
