-- A schema script in the shape dump tools write triggers and routines in.
DROP TABLE IF EXISTS audit;
CREATE TABLE audit (id INT PRIMARY KEY, msg VARCHAR(80));
DELIMITER ;;
CREATE TRIGGER audit_bi BEFORE INSERT ON audit FOR EACH ROW
BEGIN
  IF NEW.msg IS NULL THEN
    SET NEW.msg = 'none; really';
  END IF;
END ;;
/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER audit_bu BEFORE UPDATE ON audit FOR EACH ROW SET NEW.msg = CONCAT(NEW.msg, ';') */;;
CREATE PROCEDURE touch(IN n INT)
BEGIN
  DECLARE i INT DEFAULT 0; -- counter; not the end
  WHILE i < n DO
    INSERT INTO audit VALUES (i, "row;\"quoted\"");
    SET i = i + 1;
  END WHILE;
END;;
DELIMITER ;
CALL touch(3);
